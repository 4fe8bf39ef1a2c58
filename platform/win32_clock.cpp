// The tick counter on Windows: the performance counter in milliseconds, truncated to 32 bits.
// GetTickCount moves in steps of the system timer (about 16 ms), which would stretch the 2 ms
// gap before every write to the line eightfold; the performance counter has no such steps.
#if defined(_WIN32)
#include "platform/clock.h"

#include <windows.h>

#include <atomic>

namespace rukht {
namespace {

std::atomic<uint32_t> g_tickOffset{0};

int64_t CounterFrequency() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? f.QuadPart : 1000;
    }();
    return frequency;
}

int64_t CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

uint64_t Milliseconds(int64_t counter) {
    const int64_t frequency = CounterFrequency();
    return static_cast<uint64_t>(counter / frequency) * 1000u +
           static_cast<uint64_t>((counter % frequency) * 1000 / frequency);
}

}  // namespace

uint32_t TickCount() {
    return static_cast<uint32_t>(Milliseconds(CounterNow())) +
           g_tickOffset.load(std::memory_order_relaxed);
}

void SleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

// Sleep rounds up to the system timer's period; the timer period is lowered to 1 ms for the
// sleep, and the last fraction is waited out on the performance counter.
void SleepAtLeastMs(uint32_t milliseconds) {
    const int64_t frequency = CounterFrequency();
    const int64_t deadline = CounterNow() + static_cast<int64_t>(milliseconds) * frequency / 1000;
    if (milliseconds > 1) {
        timeBeginPeriod(1);
        Sleep(milliseconds - 1);
        timeEndPeriod(1);
    }
    while (CounterNow() < deadline) Sleep(0);
}

void SetTickOffsetForTesting(uint32_t offset) { g_tickOffset.store(offset); }

}  // namespace rukht
#endif
