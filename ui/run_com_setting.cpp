// RukHTRunComSetting: the job of a settings record run without a dialog, as the main dialog's
// "実行" runs it, with the host's progress callback installed for the call.
#include <cstring>

#include "protocol/ht_status.h"
#include "settings/normalise_setting.h"
#include "ui/configured_run.h"

namespace rukht::ui {
namespace {

// The library's own working record of this call; the host's record is only read.
ComSetting g_runSetting;

}  // namespace
}  // namespace rukht::ui

using namespace rukht;
using namespace rukht::ui;

extern "C" RUKHT_API int32_t RUKHT_CALL RukHTRunComSetting(const ComSetting *setting, ProgressCallback callback) {
    if (setting == nullptr) return HTE_FAIL;
    NormaliseSetting(0, setting, &g_runSetting);
    const ComSetting &w = g_runSetting;
    if ((w.dataitem_edit & 1) && (w.itemedit & 1) && w.edittbl.out_itno[0] == 0) {
        Status().result = HTE_FAIL;
        PostStatus("[ファイル設定]で出力項目を指定してください");
        return HTE_FAIL;
    }
    ScopedProgressCallback installed(callback);
    return DispatchConfigured(w);
}
