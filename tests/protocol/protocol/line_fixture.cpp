// The simulated-terminal line shared by the line protocol tests.
#include "line_fixture.h"

#include <algorithm>
#include <chrono>

#include "platform/text_encoding.h"

// Joins the library's COM1 to a simulated terminal for one test and takes both down again. Open
// comes first, because the waiting and reading methods use terminal_ without a null check. A test
// then drives the library through port_, ends the scenario with Finish or FinishNow, and reads
// what the host wrote from the terminal's transcript. Later and the two free functions need no
// open line.
void LineTest::Open(rukht::sim::Scenario scenario, int checksumType, int32_t crctype) {
    rukht::sim::TerminalOptions options;
    options.checksumType = checksumType;
    terminal_ = std::make_unique<rukht::sim::Terminal>(options);
    std::string error;
    ASSERT_TRUE(terminal_->Open(&error)) << error;
    ASSERT_NE(RukHTSetPortDevice(1, terminal_->DevicePath().c_str()), 0);
    ASSERT_EQ(RukHTPortOpen(&port_, 1, 1, 1, crctype), 0) << Utf8(StatusMessage());
    ASSERT_NE(port_, nullptr);
    // Only now: what the terminal sends first must find the line open.
    ASSERT_TRUE(terminal_->Start(std::move(scenario), &error)) << error;
}

void LineTest::Finish(uint32_t timeoutMs) {
    ASSERT_TRUE(terminal_->WaitDone(timeoutMs)) << "the terminal's scenario did not end";
    EXPECT_EQ(terminal_->Failure(), "");
}

void LineTest::FinishNow() {
    EXPECT_TRUE(terminal_->WaitTookHostBytes(10000)) << "the terminal did not take the host's bytes";
    terminal_->Stop();
    EXPECT_EQ(terminal_->Failure(), "");
}

// May run twice: tests that loop over cases call it themselves and gtest calls it again at the
// end. Nulling port_ keeps the second run from closing the same handle again.
void LineTest::TearDown() {
    if (port_ != nullptr) RukHTPortClose(port_);
    port_ = nullptr;
    if (terminal_) terminal_->Stop();
    RukHTSetPortDevice(1, nullptr);
}

bool LineTest::TerminalSent(size_t count) const {
    for (int waited = 0; waited < 20000; waited += 2) {
        if (terminal_->SentBytes() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::vector<std::string> LineTest::HostLines() const { return terminal_->transcript().HostLines(); }

std::string LineTest::HostBytes() const { return terminal_->transcript().BytesFrom(rukht::sim::Side::Host); }

std::string LineTest::StatusMessage() {
    char message[1024];
    RukHTStatusGet(message, nullptr, nullptr, nullptr);
    return message;
}

// The thread starts inside this initializer, so ranAt_ has to be declared before thread_. It needs
// no lock, because RanAt joins the thread before reading it.
Later::Later(unsigned delayMs, void (*action)())
    : thread_([this, delayMs, action] {
          std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
          action();
          ranAt_ = std::chrono::steady_clock::now();
      }) {}

Later::~Later() {
    if (thread_.joinable()) thread_.join();
}

std::chrono::steady_clock::time_point Later::RanAt() {
    if (thread_.joinable()) thread_.join();
    return ranAt_;
}

std::string Utf8(const std::string &cp932) {
    std::string utf8;
    // Text that does not convert is returned as it came, so a failure message still shows
    // something.
    return rukht::Cp932ToUtf8(cp932.c_str(), &utf8) ? utf8 : cp932;
}

int CountLines(const std::vector<std::string> &lines, const std::string &text) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}
