// The six exported serial-port functions: open and configure a port for the terminal, write
// at least 2 ms after the line's last byte, read one terminated line within 500 ms, empty the
// receive side, close. Every wait sleeps or polls the device; none spins.
#include "serial/com_port.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "serial/adapter_setup.h"
#include "serial/line_activity.h"
#include "serial/port_devices.h"
#include "serial/reply_timing.h"

namespace rukht {
namespace {

constexpr uint32_t kQueueSize = 256;
constexpr uint32_t kLineLimitMs = 500;
constexpr size_t kReadChunk = 100;
constexpr size_t kLineMax = 255;

// Reads return at once with what has arrived; a write of n bytes gets 50 + 5 * n ms.
constexpr SerialTimeouts kPortTimeouts = {0xFFFFFFFFu, 0, 0, 5, 50};

// An open port: its device, when its line last carried a byte, and how the terminal's lines
// followed the host's writes.
struct OpenPort {
    SerialDevice *device;
    LineActivity activity;
    ReplyTiming replies;
};

// The ports that are open. A handle that was closed, or never came from RukOpenCom, counts as no
// port: a host that closes twice or reads after closing gets the no-port results instead of
// the library touching freed memory (as a stale Win32 handle fails instead of crashing).
struct OpenPorts {
    std::mutex mutex;
    std::vector<std::unique_ptr<OpenPort>> ports;
};

OpenPorts &Open() {
    static OpenPorts ports;
    return ports;
}

void RememberOpen(SerialDevice *device, uint32_t baudRate) {
    auto port = std::make_unique<OpenPort>();
    port->device = device;
    port->activity.SetBaudRate(baudRate);
    port->replies.SetBaudRate(baudRate);
    std::lock_guard<std::mutex> lock(Open().mutex);
    Open().ports.push_back(std::move(port));
}

// The open port behind a handle; null for no port (null, all bits set, or not open).
OpenPort *PortOf(RukPortHandle handle) {
    if (handle == nullptr || handle == reinterpret_cast<RukPortHandle>(~static_cast<uintptr_t>(0))) return nullptr;
    std::lock_guard<std::mutex> lock(Open().mutex);
    for (const auto &port : Open().ports)
        if (port->device == static_cast<SerialDevice *>(handle)) return port.get();
    return nullptr;
}

// Takes the device out of the open set; false when it was not open.
bool ForgetOpen(SerialDevice *device) {
    std::lock_guard<std::mutex> lock(Open().mutex);
    auto &ports = Open().ports;
    auto found = std::find_if(ports.begin(), ports.end(),
                              [device](const std::unique_ptr<OpenPort> &p) { return p->device == device; });
    if (found == ports.end()) return false;
    ports.erase(found);
    return true;
}

// Reads what has arrived, noting when bytes came for the gap before the next write (and in
// *at, when given, for the line's timing).
bool ReadArrived(OpenPort &port, void *buffer, size_t capacity, size_t *got, uint64_t *at = nullptr) {
    const bool ok = Serial().read(port.device, buffer, capacity, got);
    if (ok && *got > 0) {
        const uint64_t now = MonotonicMicros();
        port.activity.Received(now);
        if (at != nullptr) *at = now;
    }
    return ok;
}

// Writes once the line has been quiet for the gap since its last byte, received or sent: a
// record stored after its receive has used up (part of) the gap already, and a write after a
// longer silence goes out at once.
int32_t WriteAfterGap(OpenPort &port, const void *data, size_t length) {
    SleepUntilMicros(port.activity.NextWriteAt());
    const bool written = Serial().write(port.device, data, length);
    // Counted from the write's return, which the last byte cannot have left before: the gap
    // then holds however late the call reached the port. A failed write may have sent part of
    // the bytes: all of them count as sent.
    port.activity.Sent(length, MonotonicMicros());
    return written ? 1 : 0;
}

// Sleeps through the part of the terminal's next line that cannot have arrived yet, as far as
// the lines before it tell, and never for more than `limitMs`; false when there is nothing to
// sleep through.
bool SleepThroughLineOnTheWire(const OpenPort &port, uint32_t limitMs) {
    const uint64_t now = MonotonicMicros();
    const uint64_t until = std::min(port.replies.SleepUntil(now, port.activity.SendingEndsAt()),
                                    now + static_cast<uint64_t>(limitMs) * 1000u);
    if (until <= now) return false;
    SleepUntilMicros(until);
    return true;
}

bool ApplyPortTimeouts(SerialDevice *device) {
    SerialTimeouts timeouts;
    if (!Serial().getTimeouts(device, &timeouts)) return false;
    timeouts = kPortTimeouts;
    return Serial().setTimeouts(device, &timeouts);
}

// Sleeps until at least `milliseconds` have passed, in real time and on the tick counter.
void WaitTicks(uint32_t milliseconds) {
    const uint32_t start = TickCount();
    SleepAtLeastMs(milliseconds);
    for (uint32_t elapsed = TicksSince(start); elapsed < milliseconds; elapsed = TicksSince(start))
        SleepMs(milliseconds - elapsed);
}

bool ConfigureDirectLine(SerialDevice *device, LineSettings *settings, int32_t baudRate) {
    settings->baudRate = SupportedRate(baudRate);
    settings->dataBits = 8;
    settings->parity = false;
    settings->stopBits = 1;
    settings->dtrOn = true;
    settings->rtsOn = true;
    if (!Serial().applyLine(device, settings)) return false;
    SettleDelay();
    return true;
}

}  // namespace

SerialDevice *DeviceOf(RukPortHandle port) {
    OpenPort *open = PortOf(port);
    return open ? open->device : nullptr;
}

uint32_t SupportedRate(int32_t baudRate) {
    switch (baudRate) {
    case 19200:
    case 38400:
    case 57600:
    case 115200: return static_cast<uint32_t>(baudRate);
    default: return 9600;
    }
}

void SettleDelay() { WaitTicks(100); }

bool ConfigureLine(SerialDevice *device, LineSettings *settings, int32_t baudRate, int16_t mode) {
    if (!ApplyPortTimeouts(device)) return false;
    if (mode == 1) return ConfigureAdapterLine(device, settings, baudRate);
    return ConfigureDirectLine(device, settings, baudRate);
}

}  // namespace rukht

using namespace rukht;

extern "C" RUKHT_API RukPortHandle RUKHT_CALL RukOpenCom(int16_t port, int32_t baud, int16_t mode) {
    const char *path = PortDevicePath(port);
    if (!path) return nullptr;
    const SerialBackend &serial = Serial();
    SerialDevice *device = serial.open(path);
    if (!device) return nullptr;
    serial.setQueueSizes(device, kQueueSize, kQueueSize);
    // The gaps before writes are short: the thread's sleeps should end on time.
    WakePromptly();
    LineSettings settings;  // all off: ConfigureLine fills in what the line needs
    settings.dataBits = 0;
    settings.stopBits = 0;
    if (!ConfigureLine(device, &settings, baud, mode) || !serial.applyLine(device, &settings) ||
        !ApplyPortTimeouts(device)) {
        serial.close(device);
        return nullptr;
    }
    RememberOpen(device, settings.baudRate);
    return device;
}

extern "C" RUKHT_API int32_t RUKHT_CALL RukCloseCom(RukPortHandle port) {
    SerialDevice *device = DeviceOf(port);
    if (!device || !ForgetOpen(device)) return 0;
    Serial().purgeReceive(device);
    return Serial().close(device) ? 1 : 0;
}

extern "C" RUKHT_API int32_t RUKHT_CALL RukWriteComEx(RukPortHandle port, const void *data, int16_t length) {
    OpenPort *open = PortOf(port);
    if (!open || length < 0 || (!data && length > 0)) return 0;
    return WriteAfterGap(*open, data, static_cast<size_t>(length));
}

extern "C" RUKHT_API int32_t RUKHT_CALL RukWriteCom(RukPortHandle port, const char *text) {
    OpenPort *open = PortOf(port);
    if (!open || !text) return 0;
    return WriteAfterGap(*open, text, std::strlen(text));
}

// Only the last byte of each read is compared with the terminator, as a signed character
// widened to 16 bits: a terminator inside a read does not end the line, and the time limit is
// tested before the terminator, so a terminator arriving after 500 ms does not count. When
// nothing has arrived the device is polled for the rest of the time instead of spun on. A line
// begins with that wait, not with a read: a read before it would nearly always find nothing
// (the terminal answers the host's write, which has only just gone out), a system call per
// line for nothing. Terminator 0, "what has arrived", reads at once.
// A failed read call is no error by itself; only when the read calls failed from one on until
// the limit is the line gone (-2: the other side hung up, the device vanished), which the line
// layer must hear of, or its waits would resend into a dead line forever. (A hung-up device's
// read may find "nothing" until a poll has told the hang-up.)
extern "C" RUKHT_API int32_t RUKHT_CALL RukReadCom(RukPortHandle port, char *out, int16_t terminator) {
    if (out) out[0] = '\0';
    OpenPort *open = PortOf(port);
    if (!open || !out) return -9;
    const SerialBackend &serial = Serial();
    char line[kLineMax + 1];
    size_t length = 0;
    bool haveLast = false;
    int16_t last = 0;
    const uint32_t start = TickCount();
    uint64_t arrivedAt = 0;  // when the latest bytes came
    bool saidReady = false;
    bool readsFailing = false;  // the latest read calls failed, with none that worked since
    bool slept = false;
    bool waitFirst = terminator != 0;
    for (;;) {
        unsigned char chunk[kReadChunk];
        size_t got = 0;
        const bool afterWake = saidReady;
        // The wait before the line's first read goes as after a read that found nothing.
        const bool readOk = waitFirst || ReadArrived(*open, chunk, sizeof chunk, &got, &arrivedAt);
        if (!waitFirst) readsFailing = !readOk;
        if (readOk && !waitFirst) {
            for (size_t i = 0; i < got && length < kLineMax; ++i) line[length++] = static_cast<char>(chunk[i]);
            last = got ? static_cast<int16_t>(static_cast<signed char>(chunk[got - 1])) : 0;
            haveLast = true;
        }
        waitFirst = false;
        const uint32_t elapsed = TicksSince(start);
        if (elapsed > kLineLimitMs) return readsFailing ? -2 : -1;
        if (haveLast && last == terminator) {
            open->replies.LineEnded(length, arrivedAt, afterWake, open->activity.SendingEndsAt());
            line[length] = '\0';
            std::memcpy(out, line, length + 1);
            return static_cast<int32_t>(length);
        }
        // A read that filled its buffer may have left more behind; one that did not took all
        // there was, and the next bytes are waited for (a frame on a paced line comes in many
        // pieces: a read after each that would find nothing costs a system call per piece).
        // Terminator 0 means "what has arrived": that read, finding nothing, ends the line.
        if (readOk && (got == sizeof chunk || (got > 0 && terminator == 0))) {
            saidReady = false;
            continue;
        }
        if (readOk && got > 0) saidReady = false;
        // Nothing of the line yet: while the terminal's answer is still on the wire, sleep
        // through most of it rather than wake for each piece the port hands over.
        if (readOk && length == 0 && terminator != 0 && !slept) {
            slept = true;
            if (SleepThroughLineOnTheWire(*open, kLineLimitMs - elapsed)) continue;
        }
        // A failing device, or one that reports itself ready and then has nothing, would make
        // this loop spin: it sleeps a little instead.
        if (!readOk || saidReady) {
            SleepMs(2);
            saidReady = false;
            continue;
        }
        saidReady = serial.waitReadable(open->device, kLineLimitMs + 1 - elapsed);
    }
}

extern "C" RUKHT_API int32_t RUKHT_CALL RukClearCom(RukPortHandle port) {
    OpenPort *open = PortOf(port);
    if (!open) return 0;
    unsigned char chunk[kReadChunk];
    size_t got = 0;
    while (ReadArrived(*open, chunk, sizeof chunk, &got) && got > 0) {
    }
    return 0;
}
