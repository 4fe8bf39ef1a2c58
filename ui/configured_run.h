// The main dialog's run: the working record's job run through the one dispatcher
// (jobs/job_dispatch.h) with the main dialog's progress callback installed, so that its status
// text and progress bar follow the transfer.
#pragma once

#include <cstdint>

#include "RukHTCom.h"
#include "jobs/job_dispatch.h"

namespace rukht::ui {

// The main dialog's run of WorkingSetting: progress bar to 0, RunProgress installed for the
// run only (the callback installed before comes back on every way out), DispatchConfigured.
int32_t RunConfigured();

// The dialog's progress callback: status text and progress bar of the main dialog.
void RUKHT_CDECL RunProgress(const char *message, int32_t result, int32_t count, int32_t total);

// The progress bar position of count of total, in percent truncated toward zero (above 100
// when count passes total); -1 when the bar stays (count 0, or no total known).
int ProgressPercent(int32_t count, int32_t total);

}  // namespace rukht::ui
