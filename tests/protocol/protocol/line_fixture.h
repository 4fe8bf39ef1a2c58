// A line to the simulated terminal for the line protocol tests: a pseudo-terminal with the
// terminal's scenario on one side and COM1 of the library mapped to the other.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RukHTCom.h"
#include "sim/terminal.h"

class LineTest : public ::testing::Test {
  protected:
    void TearDown() override;

    // Makes a new pseudo-terminal (the terminal's frames of `checksumType`), maps COM1 to it,
    // opens the line with the checksum choice `crctype`, then starts the scenario.
    void Open(rukht::sim::Scenario scenario, int checksumType = 1, int32_t crctype = 1);
    // Waits for the scenario to end and fails the test with its reason, if any.
    void Finish(uint32_t timeoutMs = 20000);
    // Waits until the terminal has taken every byte the host wrote, then ends the scenario
    // and fails the test with its reason, if any: for a scenario whose last step waits out a
    // silence (Ignore, a read that times out) that the test does not need to wait for.
    void FinishNow();
    // Waits until the terminal has written `count` bytes in all: they are waiting at the port.
    bool TerminalSent(size_t count) const;
    std::vector<std::string> HostLines() const;
    std::string HostBytes() const;
    static std::string StatusMessage();

    RukPortHandle port_ = nullptr;
    std::unique_ptr<rukht::sim::Terminal> terminal_;
};

// Runs `action` on another thread after `delayMs`; joined by the destructor.
class Later {
  public:
    Later(unsigned delayMs, void (*action)());
    ~Later();
    // When the action ran (waits for it).
    std::chrono::steady_clock::time_point RanAt();

  private:
    std::chrono::steady_clock::time_point ranAt_;
    std::thread thread_;
};

// Code page 932 text as UTF-8, for readable comparisons and failure messages.
std::string Utf8(const std::string &cp932);

// How many of the lines equal `text`.
int CountLines(const std::vector<std::string> &lines, const std::string &text);
