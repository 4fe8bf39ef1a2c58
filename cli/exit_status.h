// The exit statuses of the rukht program, one per kind of failure, so that a script can tell
// a missing terminal from a full one. The manual page lists them.
#pragma once

#include <cstdint>

namespace rukht::cli {

enum ExitStatus {
    kExitOk = 0,
    kExitFailed = 1,         // the transfer failed on the line or was refused by the terminal
    kExitUsage = 2,          // a bad command line
    kExitOpen = 3,           // the serial port cannot be opened, or was lost during the transfer
    kExitTimeout = 4,        // the terminal did not answer in time
    kExitFile = 5,           // a PC-side file or database cannot be read or written
    kExitInterrupted = 130,  // Ctrl-C (128 + SIGINT)
    kExitTerminated = 143,   // SIGTERM (128 + SIGTERM)
};

// The exit status of a transfer that ended with `result` and was not interrupted.
ExitStatus ExitStatusOf(int32_t result);

}  // namespace rukht::cli
