// The one dispatcher from a settings record to the transfer it names: by direction, kind of
// file and terminal model, exactly one call of one exported transfer with the record's own
// sub-records. Everything that runs a transfer from a record goes through it: the dialog's run
// and RukHTRunComSetting (the configured run), RukHTRunJob and RukHTCheckJob.
#pragma once

#include <cstdint>

#include "RukHTCom.h"

namespace rukht {

// The result when direction and kind of file name no transfer.
constexpr int32_t kNoTransfer = RUKHT_DIALOG_CLOSED;

// The nine transfers a record can name; ExportedTransfers() holds the library's own exports,
// a test may hand in recorders of the arguments.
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

}  // namespace rukht
