// The configured run: one settings record turned into exactly one call of one exported
// transfer, by direction and kind of file; the dialog's run with its progress shown in the main
// dialog, and the same dispatch for a host's RukHTRunComSetting.
#pragma once

#include <cstdint>

#include "RukHTCom.h"

namespace rukht::ui {

// The result when direction and kind of file name no transfer.
constexpr int32_t kNoTransfer = RUKHT_DIALOG_CLOSED;

// The nine transfers a configured run can call; ExportedTransfers() holds the library's own
// exports, a test may hand in recorders of the arguments.
struct TransferCalls {
    decltype(&RukHTUploadCsv) uploadCsv;
    decltype(&RukHTUploadMdb) uploadMdb;
    decltype(&RukHTUploadXls) uploadXls;
    decltype(&RukHTDownloadMenu) downloadMenu;
    decltype(&RukHTDownloadCsv) downloadCsv;
    decltype(&RukHTDownloadMdb) downloadMdb;
    decltype(&RukHTDownloadXls) downloadXls;
    decltype(&RukHTDownloadProgSyn) downloadProgSyn;
    decltype(&RukHTDownloadProgHex) downloadProgHex;
};
const TransferCalls &ExportedTransfers();

// Calls the one transfer that the record names and returns its result, or kNoTransfer
// without calling anything. The item table goes along only when `itemedit` is 1; the folder
// argument is always empty (the whole path stands in `filename`).
int32_t DispatchConfigured(const ComSetting &setting, const TransferCalls &calls = ExportedTransfers());

// The main dialog's run of WorkingSetting: progress bar to 0, RunProgress installed for the
// run only (the callback installed before comes back on every way out), DispatchConfigured.
int32_t RunConfigured();

// The dialog's progress callback: status text and progress bar of the main dialog.
void RUKHT_CDECL RunProgress(const char *message, int32_t result, int32_t count, int32_t total);

// The progress bar position of count of total, in percent truncated toward zero (above 100
// when count passes total); -1 when the bar stays (count 0, or no total known).
int ProgressPercent(int32_t count, int32_t total);

// Installs a progress callback for the life of the object and puts back the one installed
// before it.
class ScopedProgressCallback {
  public:
    explicit ScopedProgressCallback(ProgressCallback callback);
    ~ScopedProgressCallback();
    ScopedProgressCallback(const ScopedProgressCallback &) = delete;
    ScopedProgressCallback &operator=(const ScopedProgressCallback &) = delete;

  private:
    ProgressCallback previous_;
};

}  // namespace rukht::ui
