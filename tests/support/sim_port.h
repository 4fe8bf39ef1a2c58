// Shared test fixtures.
//   SimPort      the simulated terminal on a new pseudo-terminal, mapped to COMn with
//                RukHTSetPortDevice for the fixture's lifetime (default COM1), so the exported
//                functions open it like a real port. Stops the terminal and restores the
//                default device on destruction.
//   TempFolder   support/temp_folder.h, included here for the tests that use both.
// Serial faults and the recording back end: tests/support/serial_faults.h.
//
//   SimPort sim("expect VOL\nsend ACK\n");
//   RukPortHandle port = RukOpenCom(sim.port(), 115200, 0);
//   ...
//   EXPECT_TRUE(sim.WaitDone()) << sim.Report();
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sim/script.h"
#include "sim/terminal.h"
#include "support/temp_folder.h"

namespace rukht::testing {

class SimPort {
  public:
    // A script (see sim/script.h) or any scenario; the terminal starts at once.
    explicit SimPort(const std::string &script, sim::TerminalOptions options = {}, int port = 1);
    explicit SimPort(sim::Scenario scenario, sim::TerminalOptions options = {}, int port = 1);
    ~SimPort();
    SimPort(const SimPort &) = delete;
    SimPort &operator=(const SimPort &) = delete;

    int port() const { return port_; }
    const std::string &device() const { return terminal_.DevicePath(); }
    sim::Terminal &terminal() { return terminal_; }

    // Waits (generously, for loaded machines) for the scenario to end and reports whether it
    // ended without failure.
    bool WaitDone(uint32_t timeoutMs = 20000);
    // Waits until the terminal has written at least `count` bytes: they are then waiting at the
    // port (a read on a pseudo-terminal finds what the other end's completed writes sent).
    bool WaitTerminalSent(size_t count, uint32_t timeoutMs = 20000);
    std::vector<std::string> HostLines() const { return terminal_.transcript().HostLines(); }
    std::string HostBytes() const { return terminal_.transcript().BytesFrom(sim::Side::Host); }
    // The failure (if any) and the transcript, for assertion messages.
    std::string Report() const;

  private:
    void Begin(sim::Scenario scenario);
    // A terminal whose scenario failed answers nothing any more, and a transfer of the test's
    // waits for the terminal without a limit. Once the failure is kWatchdogGraceMs old (far
    // longer than any host takes to notice a closed line or give up by itself), the watchdog
    // cancels the running transfer (RukHTCancelCom, every 100 ms), so that the test fails with
    // the terminal's report instead of waiting until its time-out.
    static constexpr int kWatchdogGraceMs = 20000;
    void Watch();
    sim::Terminal terminal_;
    int port_;
    std::atomic<bool> ending_{false};
    std::thread watchdog_;
};

}  // namespace rukht::testing
