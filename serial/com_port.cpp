// The six exported serial-port functions: open and configure a port for the terminal, write
// with the 2 ms gap, read one terminated line within 500 ms, empty the receive side, close.
// Every wait sleeps or polls the device; none spins.
#include "serial/com_port.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "serial/adapter_setup.h"
#include "serial/port_devices.h"

namespace rukht {
namespace {

constexpr uint32_t kQueueSize = 256;
constexpr uint32_t kLineLimitMs = 500;
constexpr uint32_t kWriteGapMs = 2;
constexpr size_t kReadChunk = 100;
constexpr size_t kLineMax = 255;

// Reads return at once with what has arrived; a write of n bytes gets 50 + 5 * n ms.
constexpr SerialTimeouts kPortTimeouts = {0xFFFFFFFFu, 0, 0, 5, 50};

// The ports that are open. A handle that was closed, or never came from RukOpenCom, counts as no
// port: a host that closes twice or reads after closing gets the no-port results instead of
// the library touching freed memory (as a stale Win32 handle fails instead of crashing).
struct OpenPorts {
    std::mutex mutex;
    std::vector<SerialDevice *> devices;
};

OpenPorts &Open() {
    static OpenPorts ports;
    return ports;
}

void RememberOpen(SerialDevice *device) {
    std::lock_guard<std::mutex> lock(Open().mutex);
    Open().devices.push_back(device);
}

// Takes the device out of the open set; false when it was not open.
bool ForgetOpen(SerialDevice *device) {
    std::lock_guard<std::mutex> lock(Open().mutex);
    auto &devices = Open().devices;
    auto found = std::find(devices.begin(), devices.end(), device);
    if (found == devices.end()) return false;
    devices.erase(found);
    return true;
}

bool ApplyPortTimeouts(SerialDevice *device) {
    SerialTimeouts timeouts;
    if (!Serial().getTimeouts(device, &timeouts)) return false;
    timeouts = kPortTimeouts;
    return Serial().setTimeouts(device, &timeouts);
}

// Sleeps until at least `milliseconds` have passed, in real time and on the tick counter. The
// sleep wakes promptly: an oversleep of the 2 ms gap before writes costs throughput directly.
void WaitTicks(uint32_t milliseconds) {
    const uint32_t start = TickCount();
    SleepAtLeastMs(milliseconds);
    for (uint32_t elapsed = TicksSince(start); elapsed < milliseconds; elapsed = TicksSince(start))
        SleepMs(milliseconds - elapsed);
}

void WriteGap() { WaitTicks(kWriteGapMs); }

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
    if (port == nullptr || port == reinterpret_cast<RukPortHandle>(~static_cast<uintptr_t>(0)))
        return nullptr;
    auto *device = static_cast<SerialDevice *>(port);
    std::lock_guard<std::mutex> lock(Open().mutex);
    const auto &devices = Open().devices;
    return std::find(devices.begin(), devices.end(), device) != devices.end() ? device : nullptr;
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
    LineSettings settings;  // all off: ConfigureLine fills in what the line needs
    settings.dataBits = 0;
    settings.stopBits = 0;
    if (!ConfigureLine(device, &settings, baud, mode) || !serial.applyLine(device, &settings) ||
        !ApplyPortTimeouts(device)) {
        serial.close(device);
        return nullptr;
    }
    RememberOpen(device);
    return device;
}

extern "C" RUKHT_API int32_t RUKHT_CALL RukCloseCom(RukPortHandle port) {
    SerialDevice *device = DeviceOf(port);
    if (!device || !ForgetOpen(device)) return 0;
    Serial().purgeReceive(device);
    return Serial().close(device) ? 1 : 0;
}

extern "C" RUKHT_API int32_t RUKHT_CALL RukWriteComEx(RukPortHandle port, const void *data,
                                                       int16_t length) {
    SerialDevice *device = DeviceOf(port);
    if (!device || length < 0 || (!data && length > 0)) return 0;
    WriteGap();
    return Serial().write(device, data, static_cast<size_t>(length)) ? 1 : 0;
}

extern "C" RUKHT_API int32_t RUKHT_CALL RukWriteCom(RukPortHandle port, const char *text) {
    SerialDevice *device = DeviceOf(port);
    if (!device || !text) return 0;
    WriteGap();
    return Serial().write(device, text, std::strlen(text)) ? 1 : 0;
}

// Only the last byte of each read is compared with the terminator, as a signed character
// widened to 16 bits: a terminator inside a read does not end the line, and the time limit is
// tested before the terminator, so a terminator arriving after 500 ms does not count. After a
// read that brought nothing the device is polled for the rest of the time instead of spun on.
// A failed read call is no error by itself; only when every read call failed until the limit
// is the line gone (-2: the other side hung up, the device vanished), which the line layer
// must hear of, or its waits would resend into a dead line forever.
extern "C" RUKHT_API int32_t RUKHT_CALL RukReadCom(RukPortHandle port, char *out,
                                                    int16_t terminator) {
    if (out) out[0] = '\0';
    SerialDevice *device = DeviceOf(port);
    if (!device || !out) return -9;
    const SerialBackend &serial = Serial();
    char line[kLineMax + 1];
    size_t length = 0;
    bool haveLast = false;
    int16_t last = 0;
    const uint32_t start = TickCount();
    bool saidReady = false;
    bool anyReadOk = false;
    for (;;) {
        unsigned char chunk[kReadChunk];
        size_t got = 0;
        bool readOk = serial.read(device, chunk, sizeof chunk, &got);
        if (readOk) {
            anyReadOk = true;
            for (size_t i = 0; i < got && length < kLineMax; ++i) line[length++] = static_cast<char>(chunk[i]);
            last = got ? static_cast<int16_t>(static_cast<signed char>(chunk[got - 1])) : 0;
            haveLast = true;
        }
        const uint32_t elapsed = TicksSince(start);
        if (elapsed > kLineLimitMs) return anyReadOk ? -1 : -2;
        if (haveLast && last == terminator) {
            line[length] = '\0';
            std::memcpy(out, line, length + 1);
            return static_cast<int32_t>(length);
        }
        if (readOk && got > 0) {
            saidReady = false;
            continue;
        }
        // A failing device, or one that reports itself ready and then has nothing, would make
        // this loop spin: it sleeps a little instead.
        if (!readOk || saidReady) {
            SleepMs(2);
            saidReady = false;
            continue;
        }
        saidReady = serial.waitReadable(device, kLineLimitMs + 1 - elapsed);
    }
}

extern "C" RUKHT_API int32_t RUKHT_CALL RukClearCom(RukPortHandle port) {
    SerialDevice *device = DeviceOf(port);
    if (!device) return 0;
    const SerialBackend &serial = Serial();
    unsigned char chunk[kReadChunk];
    size_t got = 0;
    while (serial.read(device, chunk, sizeof chunk, &got) && got > 0) {
    }
    return 0;
}
