// The millisecond tick counter that times every wait, and sleeping. Every call goes through a
// replaceable table, as the serial port does, so that tests can run the protocol's time-outs
// on a clock of their own that moves on when the code waits.
#pragma once

#include <cstdint>

namespace rukht {

struct ClockBackend {
    // Milliseconds since an arbitrary start; wraps at 2^32, so differences are taken unsigned.
    uint32_t (*tickCount)();
    void (*sleep)(uint32_t milliseconds);
    // Sleeps at least `milliseconds` of real time (an absolute deadline, so no interruption
    // shortens it).
    void (*sleepAtLeast)(uint32_t milliseconds);
    // Microseconds since an arbitrary start, never wrapping (not moved by the tick offset): the
    // gap before writes to the line is timed with it, where a millisecond tick is too coarse.
    uint64_t (*micros)();
    // Sleeps until micros() reaches `deadline`; returns at once when it has passed.
    void (*sleepUntilMicros)(uint64_t deadline);
};

// The clock in use: the platform's own unless a test installed another.
const ClockBackend &Clock();

// The platform's own clock, for replacements that pass calls on to it.
const ClockBackend &PlatformClock();

// Installs a clock (null restores the platform's own). The table must outlive its use.
void SetClockForTesting(const ClockBackend *clock);

inline uint32_t TickCount() { return Clock().tickCount(); }
inline uint32_t TicksSince(uint32_t start) { return TickCount() - start; }
inline void SleepMs(uint32_t milliseconds) { Clock().sleep(milliseconds); }
inline void SleepAtLeastMs(uint32_t milliseconds) { Clock().sleepAtLeast(milliseconds); }
// A replacement clock without the microsecond entries leaves them to the platform's.
inline uint64_t MonotonicMicros() { return Clock().micros ? Clock().micros() : PlatformClock().micros(); }
inline void SleepUntilMicros(uint64_t deadline) {
    if (Clock().sleepUntilMicros) Clock().sleepUntilMicros(deadline);
    else PlatformClock().sleepUntilMicros(deadline);
}

// Lets the calling thread's timed sleeps wake as soon as their time comes, without the slack
// the system may add to gather wake-ups (50 us by default on Linux): for the gaps before
// writes to the line, where an oversleep of a tenth of a millisecond is a twentieth of the
// line's throughput. Called once when a port opens; it stays for the thread.
void WakePromptly();

// Tests move the platform's counter close to its wrap-around.
void SetTickOffsetForTesting(uint32_t offset);

// What each platform's back end supplies (posix_clock.cpp, win32_clock.cpp); the tick counter,
// its test offset and the sleep of at least a time are made of these once, in clock.cpp.
// Microseconds of the system's monotonic clock since an arbitrary start, never wrapping.
uint64_t SystemMicros();
// Sleeps about `milliseconds`; a signal may not shorten it.
void SystemSleep(uint32_t milliseconds);
// Sleeps until SystemMicros() reaches `deadline`, an absolute deadline (no interruption
// shortens it); returns at once when it has passed. No time is spent spinning.
void SystemSleepUntilMicros(uint64_t deadline);

}  // namespace rukht
