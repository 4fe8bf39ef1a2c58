// Result codes of the library mapped to the program's exit statuses.
#include "cli/exit_status.h"

#include "RukHTCom.h"

namespace rukht::cli {

ExitStatus ExitStatusOf(int32_t result) {
    switch (result) {
    case 0: return kExitOk;
    case HTE_OPEN:
    case HTE_LOST: return kExitOpen;
    case HTE_TIMEOUT: return kExitTimeout;
    case HTE_FILE:
    case HTE_WRITE:
    case HTE_READ: return kExitFile;
    case HTE_CANCEL: return kExitInterrupted;
    default: return kExitFailed;
    }
}

}  // namespace rukht::cli
