// A stand-in installer library that writes down every call it receives, with its arguments,
// and plays a chosen install: how long Hud_APInstall runs (pumping the host's messages), the
// percentage it reports, its result, and the result it gives once it was asked to suspend.
// The test drives it through the two Recording... functions; it reaches no terminal.
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

#include "huduty/hud_installer.h"

namespace {

constexpr int32_t kContext = 77;

struct Plan {
    int32_t openResult = 0;
    int32_t installResult = 0;
    int32_t suspendedResult = HUD_SUSPENDED;
    uint32_t runMs = 0;
    int32_t percent = 0;
    uint32_t quietMs = 0;  // the last part of runMs passes without pumping
};

Plan g_plan;
std::string g_log;  // one line per call (and per note of the test)
HudPumpStep g_pump = nullptr;
bool g_suspended = false;

void Log(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char *format, ...) {
    char line[2300];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_log += line;
    g_log += '\n';
}

uint32_t MsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

extern "C" {

HUD_EXPORT void RecordingInstallerPlan(int32_t openResult, int32_t installResult, int32_t suspendedResult,
                                       uint32_t runMs, int32_t percent, uint32_t quietMs) {
    g_plan = Plan{openResult, installResult, suspendedResult, runMs, percent, quietMs};
    g_log.clear();
}

// The calls so far; a non-null note is added to them first (the test's own events in order).
HUD_EXPORT const char *RecordingInstallerLog(const char *note) {
    if (note != nullptr) Log("%s", note);
    return g_log.c_str();
}

HUD_EXPORT int32_t HUD_CALL Hud_ComOpen(int32_t *context, int32_t port, int32_t reserved, const int32_t *record) {
    Log("ComOpen port=%d reserved=%d record=%d,%d,%d,%d,%d,%d,%d", port, reserved, record[0], record[1], record[2],
        record[3], record[4], record[5], record[6]);
    *context = g_plan.openResult == 0 ? kContext : 0;
    return g_plan.openResult;
}

HUD_EXPORT int32_t HUD_CALL Hud_APInstall(int32_t context, const char *terminalId, const char *path, int32_t size,
                                          int32_t flags, int32_t reserved) {
    Log("APInstall context=%d id=%s path=%s size=%d flags=%d reserved=%d", context, terminalId, path, size, flags,
        reserved);
    g_suspended = false;
    const auto start = std::chrono::steady_clock::now();
    auto suspendedAt = start;
    bool seen = false;
    for (;;) {
        if (g_suspended && !seen) {
            seen = true;
            suspendedAt = std::chrono::steady_clock::now();
        }
        // Once suspended it runs on for a while, so that the host's timer ticks again.
        if (seen && MsSince(suspendedAt) >= 1100) return g_plan.suspendedResult;
        if (!seen && MsSince(start) >= g_plan.runMs) return g_plan.installResult;
        if (g_pump && (seen || MsSince(start) + g_plan.quietMs < g_plan.runMs)) g_pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

HUD_EXPORT int32_t HUD_CALL Hud_GetProcess(int32_t context, int32_t *progress) {
    Log("GetProcess context=%d", context);
    const int32_t values[6] = {2, 0, 0, 0, 0, g_plan.percent};
    for (int i = 0; i < 6; ++i) progress[i] = values[i];
    return 0;
}

HUD_EXPORT int32_t HUD_CALL Hud_Suspend(int32_t context) {
    Log("Suspend context=%d", context);
    g_suspended = true;
    return 0;
}

HUD_EXPORT int32_t HUD_CALL Hud_ComClose(int32_t context) {
    Log("ComClose context=%d", context);
    return 0;
}

HUD_EXPORT int32_t HUD_CALL Hud_SetMessagePump(HudPumpStep step) {
    g_pump = step;
    return 0;
}

}  // extern "C"
