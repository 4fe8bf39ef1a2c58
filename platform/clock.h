// The millisecond tick counter that times every wait, and sleeping.
#pragma once

#include <cstdint>

namespace rukht {

// Milliseconds since an arbitrary start; wraps at 2^32, so differences are taken unsigned.
uint32_t TickCount();
inline uint32_t TicksSince(uint32_t start) { return TickCount() - start; }

void SleepMs(uint32_t milliseconds);

// Sleeps at least `milliseconds` of real time (an absolute deadline, so no interruption
// shortens it).
void SleepAtLeastMs(uint32_t milliseconds);

// Microseconds of a monotonic clock since an arbitrary start (not moved by the tick offset):
// the line's short gaps are timed with it, where a millisecond tick is too coarse.
uint64_t MonotonicMicros();

// Sleeps until MonotonicMicros() reaches `deadline`; returns at once when it has passed.
void SleepUntilMicros(uint64_t deadline);

// Lets the calling thread's timed sleeps wake as soon as their time comes, without the slack
// the system may add to gather wake-ups (50 us by default on Linux): for the gaps before
// writes to the line, where an oversleep of a tenth of a millisecond is a twentieth of the
// line's throughput. Set once when a port opens; it stays for the thread.
void WakePromptly();

// Tests move the counter close to its wrap-around.
void SetTickOffsetForTesting(uint32_t offset);

}  // namespace rukht
