// The message pump on Windows: every message waiting in the calling thread's queue is
// translated and dispatched (PeekMessageW, TranslateMessage, DispatchMessageW: the dialogs are
// Unicode windows, and a character typed into them stays UTF-16), after the step a front end
// may have installed. Timers are the thread's own (SetTimer without a window): their WM_TIMER
// messages are dispatched by the same pump.
#if defined(_WIN32)
#include "platform/message_pump.h"

#include <atomic>

#include <windows.h>

namespace rukht {
namespace {

struct PumpTimer {
    UINT_PTR id;
    TimerProc proc;
    void *context;
};

constexpr int kMaxTimers = 8;
// Installed by the thread that runs a dialog, read by every thread that pumps.
std::atomic<PumpStep> g_step{nullptr};
PumpTimer g_timers[kMaxTimers];
bool g_inTimer = false;  // a timer procedure that pumps does not re-enter the timers

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    if (g_inTimer) return;
    for (const PumpTimer &timer : g_timers) {
        if (timer.id != id || timer.proc == nullptr) continue;
        g_inTimer = true;
        timer.proc(timer.context);
        g_inTimer = false;
        return;
    }
}

}  // namespace

PumpStep SetMessagePump(PumpStep step) { return g_step.exchange(step); }

void RunMessagePump() {
    if (const PumpStep step = g_step.load()) step();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int StartPumpTimer(uint32_t periodMs, TimerProc proc, void *context) {
    for (PumpTimer &timer : g_timers) {
        if (timer.id != 0) continue;
        UINT_PTR id = SetTimer(nullptr, 0, periodMs, OnTimer);
        if (id == 0) return 0;
        timer = PumpTimer{id, proc, context};
        return static_cast<int>(id);
    }
    return 0;
}

void StopPumpTimer(int id) {
    if (id == 0) return;
    for (PumpTimer &timer : g_timers) {
        if (timer.id != static_cast<UINT_PTR>(id)) continue;
        KillTimer(nullptr, timer.id);
        timer = PumpTimer{};
    }
}

}  // namespace rukht
#endif
