// Selection of the clock: the platform's own, or one a test installed in its place.
#include "platform/clock.h"

#include <atomic>

namespace rukht {
namespace {
std::atomic<const ClockBackend *> g_installed{nullptr};
}

const ClockBackend &Clock() {
    const ClockBackend *installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : PlatformClock();
}

void SetClockForTesting(const ClockBackend *clock) {
    g_installed.store(clock, std::memory_order_release);
}

}  // namespace rukht
