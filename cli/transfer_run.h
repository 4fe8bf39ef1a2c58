// Running one exported transfer from the console: status shown on standard error while it
// runs (a progress bar on a terminal that can redraw a line, plain lines otherwise), Ctrl-C and
// SIGTERM turned into RukHTCancelCom, a silent terminal given up on after --timeout (a time-out,
// reported as one), and the exit status from the way it ended.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "RukHTCom.h"
#include "cli/failure_report.h"
#include "cli/transfer_options.h"

namespace rukht::cli {

struct RunSettings {
    Verbosity verbosity = Verbosity::Normal;
    int timeoutSeconds = 0;        // 0: no limit
    const char *unit = "records";  // what the status block counts
};

struct TransferOutcome {
    int32_t result = 0;  // HTE_TIMEOUT when --timeout ended it
    int32_t count = 0, total = -1;
    std::string message;    // the last status message, code page 932
    int signal = 0;         // SIGINT or SIGTERM when one ended the run
    bool timedOut = false;  // ended after the terminal stayed silent too long
};

// Runs the transfer on this thread while another one shows its status.
TransferOutcome RunTransfer(const std::function<int32_t()> &transfer, const RunSettings &settings);

// Prints the result line on standard output and, for a failure, what went wrong on standard
// error: the words for the job's `place` (ExplainFailure), `more` when not empty, and the
// library's own status; returns the exit status.
int ReportOutcome(const char *what, const TransferOutcome &outcome, const RunSettings &settings, const JobPlace &place,
                  const std::string &more = "");

// The progress callback that shows the running transfer's status lines (null on a console,
// where the bar is drawn from the status block, and with -q). For exports that install a
// callback of their own for their call (RukHTRunComSetting): pass them this one.
ProgressCallback StatusLineCallback();

// RunTransfer and ReportOutcome together.
int RunAndReport(const char *what, const std::function<int32_t()> &transfer, const JobPlace &place,
                 const RunSettings &settings = RunSettings{});

}  // namespace rukht::cli
