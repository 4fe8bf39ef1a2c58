// The serial line of one install session, as a small table of operations so that the install
// protocol runs the same over the real port and over a test's fake line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hud {

struct InstallLine {
    void *port;
    // Writes all bytes; false when the line failed.
    bool (*write)(void *port, const uint8_t *bytes, size_t length);
    // Returns what arrives within waitMs (as soon as anything has), 0 for nothing, -1 when
    // the line failed.
    int (*read)(void *port, uint8_t *bytes, size_t capacity, uint32_t waitMs);
    // Drops whatever has arrived and not been read.
    void (*clear)(void *port);
};

// Opens the device at `baud` (8 data bits, no parity, one stop bit, no flow control).
bool OpenSerialInstallLine(const char *device, int32_t baud, InstallLine *line);
void CloseSerialInstallLine(InstallLine *line);

}  // namespace hud
