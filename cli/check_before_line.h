// A job looked at before its line is opened (RukHTCheckJob): its sub-records, its store's
// library, its file or folder, its database's driver, data source and table. What it finds
// wrong is said at once, with the path and the reason, and the terminal never sees a byte.
#pragma once

#include "cli/failure_report.h"

namespace rukht::cli {

// True when the job of `place` may go ahead; otherwise says why on standard error (as
// "rukht WHAT: ...") and sets *status to the exit status.
bool CheckBeforeTheLine(const char *what, const JobPlace &place, int *status);

}  // namespace rukht::cli
