// The one dispatcher from a settings record to the transfer it names: by direction, kind of
// file and terminal model, exactly one call of one exported transfer with the record's own
// sub-records. Everything that runs a transfer from a record goes through it: the dialog's run
// and RukHTRunComSetting (the configured run), and a host's job (RukHTRunJob), whose check
// (RukHTCheckJob) looks at the same call before anything is run.
#pragma once

#include <cstdint>

#include "RukHTCom.h"
#include "store/record_store.h"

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

enum class JobTransfer {
    None,  // the record names no transfer
    UploadCsv,
    UploadMdb,
    UploadXls,
    DownloadMenu,
    DownloadCsv,
    DownloadMdb,
    DownloadXls,
    DownloadProgSyn,
    DownloadProgHex,
};

// The transfer a record names with its arguments, before anything is called. The texts and
// sub-records point into the record (and at `file`), which must outlive the call.
struct JobCall {
    JobTransfer transfer = JobTransfer::None;
    StoreKind kind = kStoreText;  // of a data transfer
    const char *htName = "";      // downloads: the terminal-side name (ht_fname)
    const char *folder = "";      // an upload into a folder: the folder; otherwise ""
    const char *file = "";        // the file; "" for an upload the terminal names
    const ComSet *comSet = nullptr;
    const EditTbl *table = nullptr;  // the item table when `itemedit` is 1, else none
    const void *sub = nullptr;       // the kind's CsvSet, MdbSet or XlsSet

    bool upload() const {
        return transfer == JobTransfer::UploadCsv || transfer == JobTransfer::UploadMdb ||
               transfer == JobTransfer::UploadXls;
    }
};

// The call the record names; `file` (null: the record's `filename`) stands in the place of
// `filename`, a file or a folder as `foldfile` says.
JobCall ResolveJob(const ComSetting &setting, const char *file);

// Calls the transfer and returns its result; kNoTransfer, calling nothing, for None.
int32_t CallTransfer(const JobCall &call, const TransferCalls &calls = ExportedTransfers());

// ResolveJob and CallTransfer.
int32_t DispatchJob(const ComSetting &setting, const char *file, const TransferCalls &calls = ExportedTransfers());

// The configured run's dispatch: the record's own file name (the dialog keeps the whole path
// in `filename`; the folder argument of a download is always empty).
int32_t DispatchConfigured(const ComSetting &setting, const TransferCalls &calls = ExportedTransfers());

}  // namespace rukht
