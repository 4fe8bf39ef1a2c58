// The calling thread's message pump and the timers that run inside it. The core never waits
// in here: a pump step handles what is pending and returns.
#pragma once

#include <cstdint>

namespace rukht {

using PumpStep = void (*)();
using TimerProc = void (*)(void *context);

// The front end installs one step of its event loop; null removes it. Returns the step that
// was installed before, for the front end to put back.
PumpStep SetMessagePump(PumpStep step);

// Runs the installed step, then every timer that is due.
void RunMessagePump();

// A timer that fires inside RunMessagePump every `periodMs` while it exists. Returns its id
// (nonzero), or 0 when no timer can be made.
int StartPumpTimer(uint32_t periodMs, TimerProc proc, void *context);
void StopPumpTimer(int id);

}  // namespace rukht
