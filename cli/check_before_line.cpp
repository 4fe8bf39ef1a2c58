// The library's check of a job, said in the words of a failed transfer.
#include "cli/check_before_line.h"

#include <cstdio>

#include "RukHTCom.h"
#include "cli/exit_status.h"
#include "console/translation.h"

namespace rukht::cli {

bool CheckBeforeTheLine(const char *what, const JobPlace &place, int *status) {
    RukHTJobReport report{};
    report.size = sizeof report;
    const int32_t result = RukHTCheckJob(&place.job, place.file.empty() ? nullptr : place.file.c_str(), &report);
    // A record that names no transfer is the run's to report: it sends nothing either.
    if (result == 0 || result == RUKHT_DIALOG_CLOSED) return true;
    auto say = [what](const std::string &line) { std::fprintf(stderr, "rukht %s: %s\n", what, line.c_str()); };
    for (const std::string &line : ExplainFailure(result, report.message, place)) say(line);
    say(LibraryStatus(result, report.message));
    say(_("nothing was sent: the line was not opened"));
    *status = ExitStatusOf(result);
    return false;
}

}  // namespace rukht::cli
