// The shared fixtures: a simulated terminal behind a COM port, and temporary folders.
#include "support/sim_port.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <stdexcept>

#include "RukHTCom.h"

namespace rukht::testing {

// Runs a scenario on a simulated terminal and maps its device to a COM number, so that the library
// opens it like a real port. Both constructors hand over to Begin, which starts the terminal, maps
// the port and launches the watchdog thread; the destructor takes these down in reverse.
SimPort::SimPort(const std::string &script, sim::TerminalOptions options, int port)
    : terminal_(std::move(options)), port_(port) {
    Begin(sim::ScriptScenario(script));
}

SimPort::SimPort(sim::Scenario scenario, sim::TerminalOptions options, int port)
    : terminal_(std::move(options)), port_(port) {
    Begin(std::move(scenario));
}

void SimPort::Begin(sim::Scenario scenario) {
    std::string error;
    if (!terminal_.Start(std::move(scenario), &error)) throw std::runtime_error("simulated terminal: " + error);
    if (!RukHTSetPortDevice(port_, terminal_.DevicePath().c_str()))
        throw std::runtime_error("cannot map COM" + std::to_string(port_));
    // Started last: a throw above skips the destructor, and a thread still joinable when destroyed
    // would end the program.
    watchdog_ = std::thread([this] { Watch(); });
}

void SimPort::Watch() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point failedAt{};
    bool failed = false;
    while (!ending_) {
        if (!failed && terminal_.Done() && !terminal_.Failure().empty()) {
            failed = true;
            failedAt = Clock::now();
        }
        // Repeated on each round, so a transfer the test starts after the first cancel is stopped
        // too.
        if (failed && Clock::now() - failedAt >= std::chrono::milliseconds(kWatchdogGraceMs)) RukHTCancelCom();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

SimPort::~SimPort() {
    ending_ = true;
    // Joined before the terminal stops, because Watch still queries it.
    if (watchdog_.joinable()) watchdog_.join();
    terminal_.Stop();
    RukHTSetPortDevice(port_, nullptr);
}

bool SimPort::WaitDone(uint32_t timeoutMs) { return terminal_.WaitDone(timeoutMs) && terminal_.Failure().empty(); }

bool SimPort::WaitTerminalSent(size_t count, uint32_t timeoutMs) {
    // Counts 2 ms sleeps rather than clock time, so a loaded machine waits longer; a timeout of 0
    // returns false without looking.
    for (uint32_t waited = 0; waited < timeoutMs; waited += 2) {
        if (terminal_.SentBytes() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::string SimPort::Report() const {
    std::string failure = terminal_.Failure();
    return (failure.empty() ? std::string("terminal: no failure") : "terminal: " + failure) + "\ntranscript:\n" +
           terminal_.transcript().Format();
}

}  // namespace rukht::testing
