// The simulated terminal rukht-sim as a program of its own, for the commands that play against
// it (rukht demo, rukht lines, rukht sim): found beside rukht first, then on PATH; started with
// its output read, so that its line (the first line it prints) and, when its scenario fails,
// its reason are known; waited for at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/process.h"

namespace rukht::cli {

// The program's native path; empty when it is neither beside rukht nor on PATH.
std::string SimulatorPath();
// What to tell the user when it is not there.
std::string SimulatorMissing();

class SimulatorProgram {
  public:
    SimulatorProgram() = default;
    ~SimulatorProgram();  // a terminal still running is stopped
    SimulatorProgram(const SimulatorProgram &) = delete;
    SimulatorProgram &operator=(const SimulatorProgram &) = delete;

    // Starts rukht-sim with the arguments and waits for its line; false with *error when it is
    // not there, cannot start or names no line.
    bool Start(const std::vector<std::string> &arguments, std::string *error);
    // The device of its line.
    const std::string &device() const { return device_; }
    // Waits up to `milliseconds` for its scenario to end (a terminal still running then is
    // stopped); true when it passed, else false with *failure (its own words when it gave any).
    bool Finish(uint32_t milliseconds, std::string *failure);

  private:
    void StopAndReap();
    ProcessId id_ = 0;
    ProcessOutput output_;
    std::string device_;
};

}  // namespace rukht::cli
