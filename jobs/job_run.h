// A job run with its report (RukHTRunJob): the record's transfer through the one dispatcher,
// and what the host wants to know of it kept in its report as the transfer goes (the name the
// terminal announced, the records stored or sent) and once it has ended.
#pragma once

#include <cstdint>

#include "RukHTCom.h"
#include "jobs/job_dispatch.h"

namespace rukht {

// Runs the job (a copy of `setting`, `file` in the place of its filename) with `report` (may be
// null; its size is the caller's to check) kept up to date; returns the transfer's result,
// kNoTransfer when the record names none, HTE_FAIL while another thread's transfer runs.
int32_t RunJob(const ComSetting &setting, const char *file, RukHTJobReport *report,
               const TransferCalls &calls = ExportedTransfers());

// The report of a job that did not run: `result`, total -1, everything else 0 or "" (its size
// kept).
void ClearJobReport(RukHTJobReport *report, int32_t result);

}  // namespace rukht
