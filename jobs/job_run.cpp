// Running a job: the report follows the status block and the announced file through a progress
// callback of the job's own, which passes every message on to the callback installed before.
#include "jobs/job_run.h"

#include <cstring>

#include "jobs/scoped_progress_callback.h"
#include "platform/text_encoding.h"
#include "protocol/ht_status.h"
#include "transfer/announced_file.h"
#include "transfer/transfer_guard.h"

namespace rukht {
namespace {

// The report of the job under way and the callback its messages go on to. A job started from
// the callback of another runs inside it and has one of its own for that time.
struct LiveReport {
    RukHTJobReport *report;
    ProgressCallback forward;
};
LiveReport *g_live = nullptr;

void CopyText(const char *text, char *out, size_t capacity) { CopyCp932Text(text, std::strlen(text), out, capacity); }

void FillReport(RukHTJobReport *report, int32_t result) {
    const HTStatus &status = Status();
    const AnnouncedFile &announced = LastAnnouncedFile();
    report->result = result;
    report->records = status.count;
    report->total = status.total;
    report->announced = announced.announced ? 1 : 0;
    CopyText(announced.name, report->name, sizeof report->name);
    CopyText(status.message, report->message, sizeof report->message);
}

void RUKHT_CDECL FollowJob(const char *message, int32_t result, int32_t count, int32_t total) {
    const LiveReport *live = g_live;
    if (live == nullptr) return;
    if (live->report != nullptr) FillReport(live->report, result);
    if (live->forward != nullptr) live->forward(message, result, count, total);
}

}  // namespace

void ClearJobReport(RukHTJobReport *report, int32_t result) {
    if (report == nullptr) return;
    const int32_t size = report->size;
    std::memset(report, 0, sizeof *report);
    report->size = size;
    report->result = result;
    report->total = -1;
}

int32_t RunJob(const ComSetting &setting, const char *file, RukHTJobReport *report, const TransferCalls &calls) {
    TransferGuard guard;
    if (!guard.acquired()) {  // another thread's transfer runs: leave it alone
        ClearJobReport(report, HTE_FAIL);
        return HTE_FAIL;
    }
    const ComSetting job = setting;
    const JobCall call = ResolveJob(job, file);
    ClearJobReport(report, 0);
    if (call.transfer == JobTransfer::None) {
        ClearJobReport(report, kNoTransfer);
        return kNoTransfer;
    }
    ForgetAnnouncedFile();  // a transfer that ends before it begins (no installer) announces none
    int32_t result;
    {
        ScopedProgressCallback installed(FollowJob);
        LiveReport *outer = g_live;
        // Inside another job's run the callback before is that job's own: its messages go on to
        // where that job's go.
        LiveReport live{report,
                        installed.previous() == FollowJob ? (outer ? outer->forward : nullptr) : installed.previous()};
        g_live = &live;
        result = CallTransfer(call, calls);
        g_live = outer;
    }
    if (report != nullptr) FillReport(report, result);
    return result;
}

}  // namespace rukht
