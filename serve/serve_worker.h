// The worker of rukht serve: one process per port (the library runs one transfer per
// process). It waits for its terminal, takes the upload, files it, journals it and waits
// again, until it is asked to stop (SIGTERM, SIGINT), which cancels a transfer under way: the
// terminal gets "CAN" and the records acknowledged so far are filed as a partial upload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serve/serve_jobs.h"

namespace rukht::cli {

struct WorkerSettings {
    ServeJob job;
    std::string journal;
    uint32_t retryMs = 5000;      // how often a device that is not there is looked for
    uint32_t pauseMs = 1000;      // the rest after a failed transfer before the terminal is asked again
    long parent = 0;              // the supervisor's process id; 0: not known
    std::vector<int> processors;  // the processors to run on; empty: wherever the system puts it
};

// Exit status of a worker whose job cannot run (its settings were refused, its staging folder
// is another worker's or was not made by it).
constexpr int kWorkerJobRefused = 3;
// Exit status of a worker that ended during a transfer rather than acknowledge a record it could
// not keep (a full disk): the terminal keeps the record, the next worker files those before it.
constexpr int kWorkerCannotKeep = 4;

// Runs until asked to stop (exit status 0), or returns kWorkerJobRefused.
int RunServeWorker(const WorkerSettings &settings);

}  // namespace rukht::cli
