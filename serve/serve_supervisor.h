// The supervisor of rukht serve: starts one worker process per line of the jobs file, starts
// a worker that died again after a back-off, re-reads the jobs file on SIGHUP (workers whose
// line is unchanged go on), and on SIGTERM or SIGINT stops every worker cleanly and returns 0.
#pragma once

#include <cstdint>
#include <string>

namespace rukht::cli {

struct SupervisorSettings {
    std::string jobs;             // the jobs file
    std::string journal;          // absolute
    std::string program;          // this program, which the workers run
    uint32_t restartMs = 1000;    // the first back-off; it doubles while a worker keeps dying
    uint32_t retryMs = 5000;      // passed on to the workers
    uint32_t stopWaitMs = 30000;  // how long workers get to stop before they are ended
    std::string processors;       // the workers' processors, "0,3" (empty: wherever the system puts them)
};

int RunSupervisor(const SupervisorSettings &settings);

}  // namespace rukht::cli
