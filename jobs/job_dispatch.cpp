// The dispatch table from a record to its transfer.
#include "jobs/job_dispatch.h"

#include "settings/setting_values.h"

namespace rukht {
namespace {

constexpr int32_t kRedez8000 = 1;

void ResolveUpload(const ComSetting &s, const char *name, JobCall *call) {
    switch (s.filetype) {
    case kFileCsv:
        *call = {JobTransfer::UploadCsv, kStoreText};
        call->sub = &s.csv;
        break;
    case kFileMdb:
        *call = {JobTransfer::UploadMdb, kStoreDatabase};
        call->sub = &s.mdb;
        break;
    case kFileXls:
        *call = {JobTransfer::UploadXls, kStoreWorkbook};
        call->sub = &s.xls;
        break;
    default: return;
    }
    // A folder in `filename`: the terminal's announced name is used inside it.
    if (s.foldfile == kFileNameIsFolder) call->folder = name;
    else call->file = name;
}

void ResolveDownload(const ComSetting &s, const char *name, JobCall *call) {
    switch (s.filetype) {
    case kFileProgram:
        call->transfer = (s.httype & kRedez8000) ? JobTransfer::DownloadProgSyn : JobTransfer::DownloadProgHex;
        break;
    case kFileMenu: *call = {JobTransfer::DownloadMenu, kStoreMenu}; break;
    case kFileCsv:
        *call = {JobTransfer::DownloadCsv, kStoreText};
        call->sub = &s.csv;
        break;
    case kFileMdb:
        *call = {JobTransfer::DownloadMdb, kStoreDatabase};
        call->sub = &s.mdb;
        break;
    case kFileXls:
        *call = {JobTransfer::DownloadXls, kStoreWorkbook};
        call->sub = &s.xls;
        break;
    default: return;
    }
    call->htName = s.ht_fname;
    call->file = name;
}

}  // namespace

const TransferCalls &ExportedTransfers() {
    static const TransferCalls calls{RukHTUploadCsv,    RukHTUploadMdb,       RukHTUploadXls,
                                     RukHTDownloadMenu, RukHTDownloadCsv,     RukHTDownloadMdb,
                                     RukHTDownloadXls,  RukHTDownloadProgSyn, RukHTDownloadProgHex};
    return calls;
}

JobCall ResolveJob(const ComSetting &setting, const char *file) {
    JobCall call;
    const char *name = file != nullptr ? file : setting.filename;
    switch (setting.direct) {
    case kDirectionUpload: ResolveUpload(setting, name, &call); break;
    case kDirectionDownload: ResolveDownload(setting, name, &call); break;
    default: return call;
    }
    if (call.transfer == JobTransfer::None) return call;
    call.comSet = &setting.comset;
    const bool takesTable = call.sub != nullptr;  // the menu and program downloads take none
    call.table = takesTable && setting.itemedit == 1 ? &setting.edittbl : nullptr;
    return call;
}

int32_t CallTransfer(const JobCall &c, const TransferCalls &calls) {
    const auto *csv = static_cast<const CsvSet *>(c.sub);
    const auto *mdb = static_cast<const MdbSet *>(c.sub);
    const auto *xls = static_cast<const XlsSet *>(c.sub);
    switch (c.transfer) {
    case JobTransfer::UploadCsv: return calls.uploadCsv(c.folder, c.file, c.comSet, c.table, csv);
    case JobTransfer::UploadMdb: return calls.uploadMdb(c.folder, c.file, c.comSet, c.table, mdb);
    case JobTransfer::UploadXls: return calls.uploadXls(c.folder, c.file, c.comSet, c.table, xls);
    case JobTransfer::DownloadMenu: return calls.downloadMenu(c.htName, "", c.file, c.comSet);
    case JobTransfer::DownloadCsv: return calls.downloadCsv(c.htName, "", c.file, c.comSet, c.table, csv);
    case JobTransfer::DownloadMdb: return calls.downloadMdb(c.htName, "", c.file, c.comSet, c.table, mdb);
    case JobTransfer::DownloadXls: return calls.downloadXls(c.htName, "", c.file, c.comSet, c.table, xls);
    case JobTransfer::DownloadProgSyn: return calls.downloadProgSyn(c.htName, "", c.file, c.comSet);
    case JobTransfer::DownloadProgHex: return calls.downloadProgHex(c.htName, "", c.file, c.comSet);
    case JobTransfer::None: break;
    }
    return kNoTransfer;
}

int32_t DispatchJob(const ComSetting &setting, const char *file, const TransferCalls &calls) {
    return CallTransfer(ResolveJob(setting, file), calls);
}

int32_t DispatchConfigured(const ComSetting &setting, const TransferCalls &calls) {
    return DispatchJob(setting, nullptr, calls);
}

}  // namespace rukht
