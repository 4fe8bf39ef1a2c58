// The dispatch table from a record to its transfer.
#include "jobs/job_dispatch.h"

#include "settings/setting_values.h"

namespace rukht {
namespace {

constexpr int32_t kRedez8000 = 1;

int32_t DispatchUpload(const ComSetting &s, const EditTbl *table, const TransferCalls &calls) {
    // A folder in `filename`: the terminal's announced name is used inside it.
    const bool folder = s.foldfile == kFileNameIsFolder;
    const char *first = folder ? s.filename : "";
    const char *second = folder ? "" : s.filename;
    switch (s.filetype) {
    case kFileCsv: return calls.uploadCsv(first, second, &s.comset, table, &s.csv);
    case kFileMdb: return calls.uploadMdb(first, second, &s.comset, table, &s.mdb);
    case kFileXls: return calls.uploadXls(first, second, &s.comset, table, &s.xls);
    default: return kNoTransfer;
    }
}

int32_t DispatchDownload(const ComSetting &s, const EditTbl *table, const TransferCalls &calls) {
    switch (s.filetype) {
    case kFileProgram:
        return (s.httype & kRedez8000) ? calls.downloadProgSyn(s.ht_fname, "", s.filename, &s.comset)
                                       : calls.downloadProgHex(s.ht_fname, "", s.filename, &s.comset);
    case kFileMenu: return calls.downloadMenu(s.ht_fname, "", s.filename, &s.comset);
    case kFileCsv: return calls.downloadCsv(s.ht_fname, "", s.filename, &s.comset, table, &s.csv);
    case kFileMdb: return calls.downloadMdb(s.ht_fname, "", s.filename, &s.comset, table, &s.mdb);
    case kFileXls: return calls.downloadXls(s.ht_fname, "", s.filename, &s.comset, table, &s.xls);
    default: return kNoTransfer;
    }
}

}  // namespace

const TransferCalls &ExportedTransfers() {
    static const TransferCalls calls{RukHTUploadCsv,    RukHTUploadMdb,       RukHTUploadXls,
                                     RukHTDownloadMenu, RukHTDownloadCsv,     RukHTDownloadMdb,
                                     RukHTDownloadXls,  RukHTDownloadProgSyn, RukHTDownloadProgHex};
    return calls;
}

int32_t DispatchConfigured(const ComSetting &setting, const TransferCalls &calls) {
    const EditTbl *table = setting.itemedit == 1 ? &setting.edittbl : nullptr;
    switch (setting.direct) {
    case kDirectionUpload: return DispatchUpload(setting, table, calls);
    case kDirectionDownload: return DispatchDownload(setting, table, calls);
    default: return kNoTransfer;
    }
}

}  // namespace rukht
