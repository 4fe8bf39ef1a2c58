// The system's clock on Windows: the performance counter. GetTickCount moves in steps of the
// system timer (about 16 ms), which would stretch the 2 ms gap before every write to the line
// eightfold; the performance counter has no such steps.
#if defined(_WIN32)
#include "platform/clock.h"

#include <windows.h>

namespace rukht {
namespace {

int64_t CounterFrequency() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? f.QuadPart : 1000;
    }();
    return frequency;
}

}  // namespace

uint64_t SystemMicros() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t counter = now.QuadPart;
    const int64_t frequency = CounterFrequency();
    return static_cast<uint64_t>(counter / frequency) * 1000000u +
           static_cast<uint64_t>((counter % frequency) * 1000000 / frequency);
}

void SystemSleep(uint32_t milliseconds) { Sleep(milliseconds); }

// With the system timer at its default period (about 16 ms) a Sleep of 2 ms lasts a whole
// period: the period is lowered to 1 ms for the sleep. Sleep may also wake a fraction early,
// so it is repeated for what is left until the deadline has passed; no time is spent spinning.
void SystemSleepUntilMicros(uint64_t deadline) {
    uint64_t now = SystemMicros();
    if (now >= deadline) return;
    timeBeginPeriod(1);
    for (; now < deadline; now = SystemMicros()) Sleep(static_cast<DWORD>((deadline - now + 999) / 1000));
    timeEndPeriod(1);
}

// Windows has no per-thread slack to lift: each short sleep lowers the timer's period for
// its own duration (SystemSleepUntilMicros).
void WakePromptly() {}

}  // namespace rukht
#endif
