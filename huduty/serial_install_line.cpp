// The install line over the platform's serial port: raw 8N1 without flow control, reads that
// wait with the back end's readiness wait (the processor sleeps while the terminal thinks).
#include "huduty/install_line.h"

#include "platform/serial_port.h"

namespace hud {
namespace {

using rukht::Serial;
using rukht::SerialDevice;

bool WriteBytes(void *port, const uint8_t *bytes, size_t length) {
    return Serial().write(static_cast<SerialDevice *>(port), bytes, length);
}

int ReadBytes(void *port, uint8_t *bytes, size_t capacity, uint32_t waitMs) {
    SerialDevice *device = static_cast<SerialDevice *>(port);
    size_t got = 0;
    if (!Serial().read(device, bytes, capacity, &got)) return -1;
    if (got == 0 && Serial().waitReadable(device, waitMs)) {
        if (!Serial().read(device, bytes, capacity, &got)) return -1;
    }
    return static_cast<int>(got);
}

void ClearBytes(void *port) { Serial().purgeReceive(static_cast<SerialDevice *>(port)); }

}  // namespace

bool OpenSerialInstallLine(const char *device, int32_t baud, InstallLine *line) {
    SerialDevice *port = Serial().open(device);
    if (port == nullptr) return false;
    rukht::LineSettings settings;
    settings.baudRate = static_cast<uint32_t>(baud);
    settings.dtrOn = true;
    settings.rtsOn = true;
    rukht::SerialTimeouts timeouts;
    timeouts.readInterval = 0xFFFFFFFFu;  // reads return at once with what has arrived
    timeouts.writeTotalConstant = 2000;
    timeouts.writeTotalMultiplier = 1;
    if (!Serial().applyLine(port, &settings) || !Serial().setTimeouts(port, &timeouts)) {
        Serial().close(port);
        return false;
    }
    *line = InstallLine{port, WriteBytes, ReadBytes, ClearBytes};
    return true;
}

void CloseSerialInstallLine(InstallLine *line) {
    if (line->port) Serial().close(static_cast<SerialDevice *>(line->port));
    line->port = nullptr;
}

}  // namespace hud
