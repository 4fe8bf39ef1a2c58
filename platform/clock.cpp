// The clock in use (the platform's own, or one a test installed in its place), and the
// platform's own clock made of what the back end supplies: the millisecond tick counter with
// the tests' offset, and the sleep of at least a time as a sleep until a deadline.
#include "platform/clock.h"

#include <atomic>

namespace rukht {
namespace {

std::atomic<const ClockBackend *> g_installed{nullptr};
std::atomic<uint32_t> g_tickOffset{0};

uint32_t SystemTickCount() {
    return static_cast<uint32_t>(SystemMicros() / 1000u) + g_tickOffset.load(std::memory_order_relaxed);
}

void SystemSleepAtLeast(uint32_t milliseconds) {
    SystemSleepUntilMicros(SystemMicros() + static_cast<uint64_t>(milliseconds) * 1000u);
}

constexpr ClockBackend kSystemClock{SystemTickCount, SystemSleep, SystemSleepAtLeast, SystemMicros,
                                    SystemSleepUntilMicros};

}  // namespace

const ClockBackend &PlatformClock() { return kSystemClock; }

const ClockBackend &Clock() {
    const ClockBackend *installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : PlatformClock();
}

void SetClockForTesting(const ClockBackend *clock) { g_installed.store(clock, std::memory_order_release); }

void SetTickOffsetForTesting(uint32_t offset) { g_tickOffset.store(offset); }

}  // namespace rukht
