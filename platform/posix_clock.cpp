// The tick counter on POSIX: CLOCK_MONOTONIC in milliseconds, truncated to 32 bits.
#if !defined(_WIN32)
#include "platform/clock.h"

#include <errno.h>
#include <sys/prctl.h>
#include <time.h>

#include <atomic>

namespace rukht {
namespace {
std::atomic<uint32_t> g_tickOffset{0};

uint32_t PosixTickCount() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms) + g_tickOffset.load(std::memory_order_relaxed);
}

void PosixSleep(uint32_t milliseconds) {
    struct timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void PosixSleepAtLeast(uint32_t milliseconds) {
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        deadline.tv_sec += 1;
    }
    // The thread's timer slack (50 us by default) is lifted for this sleep only.
    int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (slack > 1) prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    if (slack > 1) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack), 0, 0, 0);
}

constexpr ClockBackend kPosixClock{PosixTickCount, PosixSleep, PosixSleepAtLeast};

}  // namespace

const ClockBackend &PlatformClock() { return kPosixClock; }

void SetTickOffsetForTesting(uint32_t offset) { g_tickOffset.store(offset); }

}  // namespace rukht
#endif
