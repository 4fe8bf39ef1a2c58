// The configured run's dispatch table and the dialog's progress callback.
#include "ui/configured_run.h"

#include "protocol/ht_status.h"
#include "settings/setting_values.h"
#include "transfer/transfer_guard.h"
#include "ui/choice_controls.h"
#include "ui/control_ids.h"
#include "ui/front_end.h"

namespace rukht::ui {
namespace {

// Turns a settings record into one transfer call in two steps: DispatchConfigured picks the
// direction and decides whether an item table goes along, then DispatchUpload or DispatchDownload
// switches on the kind of file. RunConfigured wraps this for the main dialog: it takes the
// transfer guard, sets the bar to 0 and keeps RunProgress installed while the call runs.
// RunProgress in turn feeds each report to the status text and, through ProgressPercent, to the
// bar.
constexpr int32_t kRedez8000 = 1;

int32_t DispatchUpload(const ComSetting &s, const EditTbl *table, const TransferCalls &calls) {
    // A folder in `filename`: the terminal's announced name is used inside it.
    const bool folder = s.foldfile == kFileNameIsFolder;
    // One of the two is always empty: with a folder setting and filename "C:\data", first is
    // "C:\data" and second is "".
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
        // A bit test, so the Syn call is taken whenever bit 0 of httype is set, whatever the other
        // bits hold.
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
    // The whole value is compared, so 3 gives null too. The pointer reaches into `setting`, which
    // must stay alive during the call.
    const EditTbl *table = setting.itemedit == 1 ? &setting.edittbl : nullptr;
    switch (setting.direct) {
    case kDirectionUpload: return DispatchUpload(setting, table, calls);
    case kDirectionDownload: return DispatchDownload(setting, table, calls);
    default: return kNoTransfer;
    }
}

ScopedProgressCallback::ScopedProgressCallback(ProgressCallback callback)
    : previous_(Status().callback) {
    // previous_ is read in the initialiser list, before this line replaces the callback.
    SetProgressCallback(callback);
}

ScopedProgressCallback::~ScopedProgressCallback() { SetProgressCallback(previous_); }

int32_t RunConfigured() {
    // Declared before `installed`, so the old callback is back before the guard is released.
    TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs: leave it alone
    if (DialogHandle dialog = MainDialog())
        Platform().SetProgressPosition(dialog, main_ids::kProgress, 0);
    ScopedProgressCallback installed(RunProgress);
    return DispatchConfigured(WorkingSetting());
}

int ProgressPercent(int32_t count, int32_t total) {
    // The division runs in double, so a large count cannot overflow: 1 of 3 gives 33, 50 of 200
    // gives 25.
    if (count == 0 || total <= 0) return -1;
    return static_cast<int>(static_cast<double>(count) / static_cast<double>(total) * 100.0);
}

void RUKHT_CDECL RunProgress(const char *message, int32_t result, int32_t count, int32_t total) {
    (void)result;
    DialogHandle dialog = MainDialog();
    // Both tests come before Platform() is used, since a report may arrive with no dialog open.
    if (dialog == nullptr || CurrentPlatform() == nullptr) return;
    Platform().SetText(dialog, main_ids::kStatusText, message ? message : "");
    const int percent = ProgressPercent(count, total);
    if (percent >= 0) Platform().SetProgressPosition(dialog, main_ids::kProgress, percent);
}

}  // namespace rukht::ui
