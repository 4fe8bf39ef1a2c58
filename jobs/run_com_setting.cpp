// RukHTRunComSetting: the job of a settings record run without a dialog, as the main dialog's
// "実行" runs it, with the host's progress callback installed for the call.
#include <cstring>

#include "jobs/job_dispatch.h"
#include "jobs/scoped_progress_callback.h"
#include "protocol/ht_status.h"
#include "settings/normalise_setting.h"
#include "transfer/transfer_guard.h"

using namespace rukht;

extern "C" RUKHT_API int32_t RUKHT_CALL RukHTRunComSetting(const ComSetting *setting, ProgressCallback callback) {
    if (setting == nullptr) return HTE_FAIL;
    // Before the callback or the status block are touched: another thread's transfer keeps both.
    TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;
    // The call's own working record (a nested call from a callback gets one of its own); the
    // host's record is only read.
    ComSetting w;
    NormaliseSetting(0, setting, &w);
    // Installed before the first check, so the host's callback sees every message of its call.
    ScopedProgressCallback installed(callback);
    if ((w.dataitem_edit & 1) && (w.itemedit & 1) && w.edittbl.out_itno[0] == 0) {
        Status().result = HTE_FAIL;
        PostStatus("[ファイル設定]で出力項目を指定してください");
        return HTE_FAIL;
    }
    return DispatchConfigured(w);
}
