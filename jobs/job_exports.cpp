// The job interface's exports: RukHTRunJob and RukHTCheckJob.
#include <cstdio>

#include "RukHTCom.h"
#include "jobs/job_check.h"
#include "jobs/job_run.h"

using namespace rukht;

namespace {

// A report the library may write: none, or one at least as large as this version's.
bool ReportFits(const RukHTJobReport *report) {
    return report == nullptr || report->size >= static_cast<int32_t>(sizeof(RukHTJobReport));
}

}  // namespace

extern "C" {

RUKHT_API int32_t RUKHT_CALL RukHTRunJob(const ComSetting *setting, const char *file, RukHTJobReport *report) {
    if (setting == nullptr || !ReportFits(report)) return HTE_FAIL;
    return RunJob(*setting, file, report);
}

RUKHT_API int32_t RUKHT_CALL RukHTCheckJob(const ComSetting *setting, const char *file, RukHTJobReport *report) {
    if (setting == nullptr || !ReportFits(report)) return HTE_FAIL;
    char message[kJobMessageSize];
    const int32_t result = CheckJob(*setting, file, message);
    if (report != nullptr) {
        ClearJobReport(report, result);
        std::snprintf(report->message, sizeof report->message, "%s", message);
    }
    return result;
}

}  // extern "C"
