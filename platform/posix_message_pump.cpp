// The message pump hook and the timers that run inside it (the POSIX stand-in for a thread's
// window message queue and its thread timers).
#if !defined(_WIN32)
#include "platform/message_pump.h"

#include <atomic>

#include "platform/clock.h"

namespace rukht {
namespace {

struct PumpTimer {
    int id;
    uint32_t periodMs;
    uint32_t lastFired;
    TimerProc proc;
    void *context;
};

constexpr int kMaxTimers = 8;
// Installed by the thread that runs a dialog, read by every thread that pumps.
std::atomic<PumpStep> g_step{nullptr};
PumpTimer g_timers[kMaxTimers];
int g_nextTimerId = 1;
bool g_inTimers = false;  // a timer procedure that pumps does not re-enter the timers

}  // namespace

PumpStep SetMessagePump(PumpStep step) { return g_step.exchange(step); }

void RunMessagePump() {
    if (const PumpStep step = g_step.load()) step();
    if (g_inTimers) return;
    g_inTimers = true;
    for (PumpTimer &timer : g_timers) {
        if (timer.id == 0 || timer.proc == nullptr) continue;
        if (TicksSince(timer.lastFired) >= timer.periodMs) {
            timer.lastFired = TickCount();
            timer.proc(timer.context);
        }
    }
    g_inTimers = false;
}

int StartPumpTimer(uint32_t periodMs, TimerProc proc, void *context) {
    for (PumpTimer &timer : g_timers) {
        if (timer.id != 0) continue;
        timer = PumpTimer{g_nextTimerId++, periodMs, TickCount(), proc, context};
        if (g_nextTimerId <= 0) g_nextTimerId = 1;
        return timer.id;
    }
    return 0;
}

void StopPumpTimer(int id) {
    if (id == 0) return;
    for (PumpTimer &timer : g_timers)
        if (timer.id == id) timer = PumpTimer{};
}

}  // namespace rukht
#endif
