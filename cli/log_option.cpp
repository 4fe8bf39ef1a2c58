// --log FILE through the library's own communication log.
#include "cli/log_option.h"

#include "RukHTCom.h"
#include "cli/failure_report.h"
#include "cli/upload_placement.h"
#include "console/text_format.h"
#include "console/translation.h"

namespace rukht::cli {

// An empty path never reaches RukHTDataLogStart, so open_ is false both without a log and after a
// failed start.
CommunicationLog::CommunicationLog(const std::string &path)
    : path_(path), open_(!path.empty() && RukHTDataLogStart(path.c_str()) != 0) {}

CommunicationLog::~CommunicationLog() {
    if (open_) RukHTDataLogEnd();
}

bool CommunicationLog::Opened(std::string *error) const {
    // path_ tells the two cases of a false open_ apart: only a non-empty path is a failure.
    if (path_.empty() || open_) return true;
    *error = Format(_("cannot open the log %s"), FileReason(NativePath(path_), true));
    return false;
}

}  // namespace rukht::cli
