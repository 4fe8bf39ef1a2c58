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

uint32_t Win32TickCount() {
    return static_cast<uint32_t>(Milliseconds(CounterNow())) +
           g_tickOffset.load(std::memory_order_relaxed);
}

void Win32Sleep(uint32_t milliseconds) { Sleep(milliseconds); }

uint64_t Win32Micros() {
    const int64_t counter = CounterNow();
    const int64_t frequency = CounterFrequency();
    return static_cast<uint64_t>(counter / frequency) * 1000000u +
           static_cast<uint64_t>((counter % frequency) * 1000000 / frequency);
}

// With the system timer at its default period (about 16 ms) a Sleep of 2 ms lasts a whole
// period: the period is lowered to 1 ms for the sleep. Sleep may also wake a fraction early,
// so it is repeated for what is left until the deadline has passed; no time is spent spinning.
void Win32SleepUntilMicros(uint64_t deadline) {
    uint64_t now = Win32Micros();
    if (now >= deadline) return;
    timeBeginPeriod(1);
    for (; now < deadline; now = Win32Micros())
        Sleep(static_cast<DWORD>((deadline - now + 999) / 1000));
    timeEndPeriod(1);
}

void Win32SleepAtLeast(uint32_t milliseconds) {
    Win32SleepUntilMicros(Win32Micros() + static_cast<uint64_t>(milliseconds) * 1000u);
}

constexpr ClockBackend kWin32Clock{Win32TickCount, Win32Sleep, Win32SleepAtLeast, Win32Micros,
                                   Win32SleepUntilMicros};

}  // namespace

const ClockBackend &PlatformClock() { return kWin32Clock; }

// Windows has no per-thread slack to lift: each short sleep lowers the timer's period for
// its own duration (Win32SleepUntilMicros).
void WakePromptly() {}

void SetTickOffsetForTesting(uint32_t offset) { g_tickOffset.store(offset); }

}  // namespace rukht
#endif
