// The wrapping serial back end of the tests.
#include "support/serial_faults.h"

#include <algorithm>
#include <mutex>

#include "platform/clock.h"

namespace rukht::testing {
namespace {

// One state for the whole process, because the back end's functions carry no context. The mutex
// lets a test look at the records while another thread is using the line.
struct State {
    std::mutex mutex;
    FaultPlan plan;
    std::vector<LineSettings> applied;
    std::vector<RecordedWrite> writes;
    LineSettings current;
    int readCalls = 0;
    int applyCalls = 0;
    size_t bytesRead = 0;
    uint64_t lastReceivedMicros = 0;
    std::function<std::string(const std::string &)> watcher;
} g_state;

const SerialBackend &Real() { return PlatformSerial(); }

// Calls count from 1, and a `from` of 0 switches the window off. With from = 3 and count = 2,
// calls 3 and 4 are inside.
bool InWindow(int call, int from, int count) { return from > 0 && call >= from && call < from + count; }

SerialDevice *Open(const char *path) {
    {
        // Held only to read the plan: the real call may take long, and other threads should not
        // wait for it.
        std::lock_guard<std::mutex> lock(g_state.mutex);
        if (g_state.plan.failOpen) return nullptr;
    }
    return Real().open(path);
}

// Takes the mutex itself, which is not recursive, so it must not be called with the lock held.
// Code already inside the lock reads plan.vanished directly.
bool Vanished() {
    std::lock_guard<std::mutex> lock(g_state.mutex);
    return g_state.plan.vanished;
}

bool SetQueueSizes(SerialDevice *d, uint32_t r, uint32_t s) { return !Vanished() && Real().setQueueSizes(d, r, s); }
bool GetTimeouts(SerialDevice *d, SerialTimeouts *t) { return !Vanished() && Real().getTimeouts(d, t); }
bool SetTimeouts(SerialDevice *d, const SerialTimeouts *t) { return !Vanished() && Real().setTimeouts(d, t); }

bool ApplyLine(SerialDevice *d, const LineSettings *settings) {
    {
        std::lock_guard<std::mutex> lock(g_state.mutex);
        int call = ++g_state.applyCalls;
        // Recorded before the failure is decided, so refused settings are in the list too, while
        // `current` keeps the last ones passed on. With failApplyFrom = 2 the first call goes
        // through and every later one fails.
        g_state.applied.push_back(*settings);
        if (g_state.plan.vanished || (g_state.plan.failApplyFrom > 0 && call >= g_state.plan.failApplyFrom))
            return false;
        g_state.current = *settings;
    }
    return Real().applyLine(d, settings);
}

bool Read(SerialDevice *d, void *buffer, size_t capacity, size_t *got) {
    size_t limit = capacity;
    {
        std::lock_guard<std::mutex> lock(g_state.mutex);
        const FaultPlan &plan = g_state.plan;
        int call = ++g_state.readCalls;
        *got = 0;
        // A failing window wins over an empty one. An empty read succeeds with 0 bytes and leaves
        // the real device alone, so what has arrived there waits for a later read.
        if (plan.vanished || InWindow(call, plan.failReadFrom, plan.failReadCount)) return false;
        if (InWindow(call, plan.emptyReadFrom, plan.emptyReadCount)) return true;
        if (plan.maxReadBytes && plan.maxReadBytes < limit) limit = plan.maxReadBytes;
    }
    if (!Real().read(d, buffer, limit, got)) return false;
    std::lock_guard<std::mutex> lock(g_state.mutex);
    auto *bytes = static_cast<unsigned char *>(buffer);
    long corrupt = g_state.plan.corruptByte;
    // corruptByte is a position in the whole received stream, and a negative one means none. With
    // corruptByte = 10, 8 bytes read before and 4 now, the byte at index 2 of this buffer is
    // changed. bytesRead must therefore be raised only afterwards.
    if (corrupt >= 0 && static_cast<size_t>(corrupt) >= g_state.bytesRead &&
        static_cast<size_t>(corrupt) < g_state.bytesRead + *got)
        bytes[corrupt - static_cast<long>(g_state.bytesRead)] ^= g_state.plan.corruptMask;
    g_state.bytesRead += *got;
    // An empty read leaves the time as it was, so it stays that of the last real data.
    if (*got > 0) g_state.lastReceivedMicros = MonotonicMicros();
    return true;
}

// A device whose reads fail reports that to a poll at once (as POLLERR or POLLHUP), so a wait
// before a failing read ends at once.
bool WaitReadable(SerialDevice *d, uint32_t ms) {
    {
        std::lock_guard<std::mutex> lock(g_state.mutex);
        const FaultPlan &plan = g_state.plan;
        // The number the next read will have; the wait itself does not count as a read.
        if (plan.vanished || InWindow(g_state.readCalls + 1, plan.failReadFrom, plan.failReadCount)) return true;
    }
    return Real().waitReadable(d, ms);
}

bool Write(SerialDevice *d, const void *data, size_t length) {
    // Taken first, so the time spent in the watcher or waiting for the lock does not make the gap
    // before the write look longer.
    const uint64_t at = MonotonicMicros();
    const std::string bytes(static_cast<const char *>(data), length);
    std::function<std::string(const std::string &)> watcher;
    {
        std::lock_guard<std::mutex> lock(g_state.mutex);
        watcher = g_state.watcher;
    }
    // Run on a copy and without the lock, so a watcher may call the methods of SerialFaults, which
    // take the same mutex, without a deadlock.
    std::string note = watcher ? watcher(bytes) : std::string();
    {
        std::lock_guard<std::mutex> lock(g_state.mutex);
        // Recorded even when the write is then made to fail, with the line settings in force at
        // that moment.
        g_state.writes.push_back({bytes, g_state.current, at, g_state.lastReceivedMicros, std::move(note)});
        if (g_state.plan.vanished || g_state.plan.failWrites) return false;
    }
    return Real().write(d, data, length);
}

bool PurgeReceive(SerialDevice *d) { return !Vanished() && Real().purgeReceive(d); }
// The real close comes first, so the device is released even when the plan says it vanished and
// the result is false.
bool Close(SerialDevice *d) { return Real().close(d) && !Vanished(); }

// Filled by position: the order must be that of the fields of SerialBackend.
const SerialBackend kWrapper = {Open, SetQueueSizes, GetTimeouts, SetTimeouts,  ApplyLine,
                                Read, WaitReadable,  Write,       PurgeReceive, Close};

}  // namespace

std::string GapViolation(const std::vector<RecordedWrite> &writes, uint32_t baudRate) {
    constexpr uint64_t kGapMicros = 2000;
    uint64_t sentUntil = 0;  // when the wire has carried the writes so far (counted from their calls)
    for (size_t i = 0; i < writes.size(); ++i) {
        const RecordedWrite &w = writes[i];
        const uint64_t lastReceived = w.lastReceivedMicros;
        // A time of 0 means nothing had been received yet. With the last byte at 10000 us, a write
        // at 11500 is reported as 1500 us after it, and one at 12000 passes.
        if (lastReceived != 0 && w.atMicros < lastReceived + kGapMicros)
            return "write " + std::to_string(i) + " came " +
                   std::to_string(static_cast<int64_t>(w.atMicros - lastReceived)) + " us after the last byte received";
        if (i > 0 && w.atMicros < sentUntil + kGapMicros)
            return "write " + std::to_string(i) + " came " +
                   std::to_string(static_cast<int64_t>(w.atMicros - sentUntil)) +
                   " us after the wire carried the writes before it";
        // Ten bits a byte on the wire, start and stop bits included: 96 bytes at 9600 baud take
        // 100000 us. baudRate must not be 0.
        const uint64_t wire = w.bytes.size() * 10u * 1000000u / baudRate;
        // A write called while earlier bytes are still on the wire starts after them, hence the
        // later of the two times.
        sentUntil = std::max(sentUntil, w.atMicros) + wire;
    }
    return "";
}

SerialFaults::SerialFaults() {
    std::lock_guard<std::mutex> lock(g_state.mutex);
    g_state.plan = FaultPlan();
    g_state.applied.clear();
    g_state.writes.clear();
    g_state.current = LineSettings();
    g_state.readCalls = g_state.applyCalls = 0;
    g_state.bytesRead = 0;
    g_state.lastReceivedMicros = 0;
    g_state.watcher = nullptr;
    // Installed last, when nothing of an earlier test is left in the state.
    SetSerialBackendForTesting(&kWrapper);
}

SerialFaults::~SerialFaults() {
    // The wrapper is taken out before the watcher is dropped. The watcher may refer to variables
    // of the test and must not outlive it; the records stay until the next object clears them.
    SetSerialBackendForTesting(nullptr);
    std::lock_guard<std::mutex> lock(g_state.mutex);
    g_state.watcher = nullptr;
}

void SerialFaults::WatchWrites(std::function<std::string(const std::string &)> watcher) {
    std::lock_guard<std::mutex> lock(g_state.mutex);
    g_state.watcher = std::move(watcher);
}

FaultPlan &SerialFaults::plan() { return g_state.plan; }

std::vector<LineSettings> SerialFaults::applied() const {
    // Returns a copy made under the lock, so the caller can go through it while further calls are
    // recorded.
    std::lock_guard<std::mutex> lock(g_state.mutex);
    return g_state.applied;
}

std::vector<RecordedWrite> SerialFaults::writes() const {
    std::lock_guard<std::mutex> lock(g_state.mutex);
    return g_state.writes;
}

int SerialFaults::readCalls() const {
    std::lock_guard<std::mutex> lock(g_state.mutex);
    return g_state.readCalls;
}

size_t SerialFaults::bytesRead() const {
    std::lock_guard<std::mutex> lock(g_state.mutex);
    return g_state.bytesRead;
}

}  // namespace rukht::testing
