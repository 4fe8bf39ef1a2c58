// The main dialog's run and its progress callback.
#include "ui/configured_run.h"

#include "jobs/scoped_progress_callback.h"
#include "protocol/ht_status.h"
#include "transfer/transfer_guard.h"
#include "ui/choice_controls.h"
#include "ui/control_ids.h"
#include "ui/front_end.h"

namespace rukht::ui {

int32_t RunConfigured() {
    TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs: leave it alone
    // Comes after the guard check, so a refused call does not reset the bar of the transfer that
    // is running.
    if (DialogHandle dialog = MainDialog()) Platform().SetProgressPosition(dialog, main_ids::kProgress, 0);
    // Declared after the guard and so destroyed before it: the earlier callback is back before
    // another thread can take the guard.
    ScopedProgressCallback installed(RunProgress);
    return DispatchConfigured(WorkingSetting());
}

int ProgressPercent(int32_t count, int32_t total) {
    if (count == 0 || total <= 0) return -1;
    // Dividing as double avoids the int32_t overflow that count * 100 could reach; 2 of 3 gives
    // 66.67, cut to 66.
    return static_cast<int>(static_cast<double>(count) / static_cast<double>(total) * 100.0);
}

void RUKHT_CDECL RunProgress(const char *message, int32_t result, int32_t count, int32_t total) {
    (void)result;
    DialogHandle dialog = MainDialog();
    // Platform() may only be called while a platform is set, so this test precedes it.
    if (dialog == nullptr || CurrentPlatform() == nullptr) return;
    Platform().SetText(dialog, main_ids::kStatusText, message ? message : "");
    const int percent = ProgressPercent(count, total);
    if (percent >= 0) Platform().SetProgressPosition(dialog, main_ids::kProgress, percent);
}

}  // namespace rukht::ui
