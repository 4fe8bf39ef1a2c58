// The serial port as the core sees it: open a device, apply line settings and time-outs, read
// what has arrived, wait until something arrives, write under a time limit, purge, close.
// Every call goes through a replaceable table, so tests can wrap the real back end and inject
// faults (a failing read, a vanished device) or record the line settings that were applied.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rukht {

// An open port device of the back end; opaque to the core.
struct SerialDevice;

// The line settings the library applies (the fields of a Win32 DCB that it uses). The line is
// always raw: no byte is interpreted, translated or echoed by the driver.
struct LineSettings {
    uint32_t baudRate = 0;  // 9600, 19200, 38400, 57600 or 115200
    uint8_t dataBits = 8;
    bool parity = false;
    uint8_t stopBits = 1;
    bool dtrOn = false;  // DTR asserted
    bool rtsOn = false;  // RTS asserted
    bool ctsOutputFlow = false;
    bool xonXoffOutput = false;
    bool xonXoffInput = false;
};

// Time-outs of the port (the Win32 COMMTIMEOUTS record). The core uses one combination for
// reading: interval all bits set and both totals 0, "return at once with what has arrived",
// which is the only read mode the back ends offer. Writes are bounded by
// writeTotalConstant + writeTotalMultiplier * bytes milliseconds.
struct SerialTimeouts {
    uint32_t readInterval = 0;
    uint32_t readTotalMultiplier = 0;
    uint32_t readTotalConstant = 0;
    uint32_t writeTotalMultiplier = 0;
    uint32_t writeTotalConstant = 0;
};

// The back end's operations. Each returns false when the call failed.
struct SerialBackend {
    // Opens an existing device (path in code page 932) for reading and writing, exclusively;
    // null when it cannot be opened (missing, in use, not a terminal device).
    SerialDevice *(*open)(const char *path);
    bool (*setQueueSizes)(SerialDevice *device, uint32_t receive, uint32_t send);
    bool (*getTimeouts)(SerialDevice *device, SerialTimeouts *timeouts);
    bool (*setTimeouts)(SerialDevice *device, const SerialTimeouts *timeouts);
    // Applies rate, framing and raw mode; then DTR and RTS (a device without modem lines,
    // such as a pseudo-terminal, is not an error for those).
    bool (*applyLine)(SerialDevice *device, const LineSettings *settings);
    // Reads up to `capacity` bytes of what has arrived, returning at once; *got may be 0. A
    // hang-up that waitReadable saw makes reads that find nothing fail.
    bool (*read)(SerialDevice *device, void *buffer, size_t capacity, size_t *got);
    // Waits until bytes can be read or `milliseconds` pass without blocking the processor.
    // True when something is ready, or the device reports a condition a read will show (a
    // hang-up: the reads after it fail).
    bool (*waitReadable)(SerialDevice *device, uint32_t milliseconds);
    // Writes all bytes within the write time-out; false when the time ran out or it failed.
    bool (*write)(SerialDevice *device, const void *data, size_t length);
    // Discards received bytes that were not read yet.
    bool (*purgeReceive)(SerialDevice *device);
    bool (*close)(SerialDevice *device);
};

// The back end in use: the platform's own unless a test installed another.
const SerialBackend &Serial();

// The platform's own back end, for wrappers that pass calls on to it.
const SerialBackend &PlatformSerial();

// Installs a back end (null restores the platform's own). The table must outlive its use.
void SetSerialBackendForTesting(const SerialBackend *backend);

}  // namespace rukht
