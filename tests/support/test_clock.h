// A clock for tests whose terminal stays silent: while it is installed, every wait of the
// library (a sleep, or waiting for the serial port to become readable) first looks whether
// something has arrived and otherwise moves the clock on by the time it would have waited,
// at once. Time-outs of seconds then pass in milliseconds, and the tick counts the library
// saw are exact. Real time keeps counting too, so a loop that never waits still ends.
//
// For a test whose terminal answers first and falls silent later, construct it held and call
// Release() when the terminal stops answering (from the terminal's scenario), or name with
// ReleaseWhen() what shows that it has: until then every wait is real.
//
//   TestClock clock;
//   uint32_t start = clock.Now();
//   EXPECT_EQ(RukHTGetTextData(port, dest, 'D', 2), HTE_TIMEOUT);
//   EXPECT_EQ(clock.Now() - start, 1000u);   // two tries of 500 ms, none of them waited
//
// Installed for the object's lifetime, over whatever serial back end is installed then; only
// one at a time.
#pragma once

#include <cstdint>
#include <functional>

namespace rukht::testing {

class TestClock {
  public:
    enum class Start { Running, Held };
    explicit TestClock(Start start = Start::Running);
    ~TestClock();
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    // From now on waits move the clock on instead of waiting.
    void Release();
    // Released at the first wait at which `silent` holds (asked at every wait until then, on
    // the waiting thread).
    void ReleaseWhen(std::function<bool()> silent);
    // The library's tick counter.
    uint32_t Now() const;
    // The milliseconds the clock moved on without waiting.
    uint32_t Skipped() const;
};

}  // namespace rukht::testing
