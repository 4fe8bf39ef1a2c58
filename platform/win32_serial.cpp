// The serial back end on Windows: a COM port opened without sharing and without overlapped
// input/output, configured through its DCB and COMMTIMEOUTS. Reads return at once under the
// port's time-outs (interval all bits set, totals 0); a wait blocks inside a one-byte ReadFile
// under time-outs of its own, so that waiting for the terminal costs no processor time, and the
// byte it caught is handed out by the next read.
#if defined(_WIN32)
#include "platform/serial_port.h"
#include "platform/os_error.h"
#include "platform/win32_wide_text.h"

#include <windows.h>

namespace rukht {

struct SerialDevice {
    HANDLE handle = INVALID_HANDLE_VALUE;
    COMMTIMEOUTS timeouts{};
    bool hasPending = false;  // a byte a wait has read, not yet handed to a read
    unsigned char pending = 0;
};

namespace {

SerialDevice *OpenDevice(const char *path) {
    if (!path || !*path) return nullptr;
    std::wstring name;
    if (!WideOfCp932(path, &name)) {
        KeepOsError(ERROR_NO_UNICODE_TRANSLATION, path, "not a device name");
        return nullptr;
    }
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        NoteOsError(path);
        return nullptr;
    }
    // Only a communications device has a line state: a plain file is no port.
    DCB probe{};
    probe.DCBlength = sizeof probe;
    COMMTIMEOUTS timeouts{};
    if (!GetCommState(handle, &probe) || !GetCommTimeouts(handle, &timeouts)) {
        KeepOsError(static_cast<int32_t>(GetLastError()), path, "not a serial device");
        CloseHandle(handle);
        return nullptr;
    }
    auto *device = new SerialDevice;
    device->handle = handle;
    device->timeouts = timeouts;
    return device;
}

bool SetQueueSizes(SerialDevice *device, uint32_t receive, uint32_t send) {
    return device && SetupComm(device->handle, receive, send);
}

bool GetTimeouts(SerialDevice *device, SerialTimeouts *timeouts) {
    if (!device || !timeouts) return false;
    COMMTIMEOUTS t{};
    if (!GetCommTimeouts(device->handle, &t)) return false;
    timeouts->readInterval = t.ReadIntervalTimeout;
    timeouts->readTotalMultiplier = t.ReadTotalTimeoutMultiplier;
    timeouts->readTotalConstant = t.ReadTotalTimeoutConstant;
    timeouts->writeTotalMultiplier = t.WriteTotalTimeoutMultiplier;
    timeouts->writeTotalConstant = t.WriteTotalTimeoutConstant;
    return true;
}

bool SetTimeouts(SerialDevice *device, const SerialTimeouts *timeouts) {
    if (!device || !timeouts) return false;
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = timeouts->readInterval;
    t.ReadTotalTimeoutMultiplier = timeouts->readTotalMultiplier;
    t.ReadTotalTimeoutConstant = timeouts->readTotalConstant;
    t.WriteTotalTimeoutMultiplier = timeouts->writeTotalMultiplier;
    t.WriteTotalTimeoutConstant = timeouts->writeTotalConstant;
    if (!SetCommTimeouts(device->handle, &t)) return false;
    device->timeouts = t;
    return true;
}

// The DCB of the line settings, built from an all-zero record: binary transfer, nothing
// interpreted, no error or event characters.
DCB LineState(const LineSettings &settings) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = settings.baudRate;
    dcb.fBinary = TRUE;
    dcb.fParity = settings.parity ? TRUE : FALSE;
    dcb.fOutxCtsFlow = settings.ctsOutputFlow ? TRUE : FALSE;
    dcb.fDtrControl = settings.dtrOn ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fRtsControl = settings.rtsOn ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    dcb.fOutX = settings.xonXoffOutput ? TRUE : FALSE;
    dcb.fInX = settings.xonXoffInput ? TRUE : FALSE;
    dcb.ByteSize = settings.dataBits;
    dcb.Parity = settings.parity ? EVENPARITY : NOPARITY;
    dcb.StopBits = settings.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    if (settings.xonXoffInput || settings.xonXoffOutput) {
        dcb.XonChar = 0x11;
        dcb.XoffChar = 0x13;
        dcb.XonLim = 64;
        dcb.XoffLim = 64;
    }
    return dcb;
}

bool ApplyLine(SerialDevice *device, const LineSettings *settings) {
    if (!device || !settings) return false;
    DCB dcb = LineState(*settings);
    if (!SetCommState(device->handle, &dcb)) return false;
    // The DCB's line controls take effect with SetCommState on a port with modem lines; they
    // are set once more where the device has them, so that a change of RTS alone (the adapter
    // set-up) reaches the line. A device without modem lines is not an error.
    EscapeCommFunction(device->handle, settings->dtrOn ? SETDTR : CLRDTR);
    EscapeCommFunction(device->handle, settings->rtsOn ? SETRTS : CLRRTS);
    DCB applied{};
    applied.DCBlength = sizeof applied;
    return GetCommState(device->handle, &applied) && applied.BaudRate == settings->baudRate;
}

bool Read(SerialDevice *device, void *buffer, size_t capacity, size_t *got) {
    if (got) *got = 0;
    if (!device || !buffer || !got) return false;
    if (capacity == 0) return true;
    auto *bytes = static_cast<unsigned char *>(buffer);
    size_t taken = 0;
    if (device->hasPending) {
        bytes[0] = device->pending;
        device->hasPending = false;
        taken = 1;
    }
    DWORD n = 0;
    DWORD room = capacity - taken > 0x7fffffff ? 0x7fffffff : static_cast<DWORD>(capacity - taken);
    if (room > 0 && !ReadFile(device->handle, bytes + taken, room, &n, nullptr)) {
        // The byte a wait caught is not lost with a failed read.
        *got = taken;
        return taken > 0;
    }
    *got = taken + n;
    return true;
}

// Blocks in ReadFile until one byte arrives or the time runs out: with the interval and the
// total multiplier all bits set, a read returns as soon as a byte is there, else after the
// total constant.
bool WaitReadable(SerialDevice *device, uint32_t milliseconds) {
    if (!device) return false;
    if (device->hasPending) return true;
    COMMTIMEOUTS waiting = device->timeouts;
    waiting.ReadIntervalTimeout = MAXDWORD;
    waiting.ReadTotalTimeoutMultiplier = MAXDWORD;
    waiting.ReadTotalTimeoutConstant = milliseconds == 0 ? 1 : milliseconds >= MAXDWORD ? MAXDWORD - 1 : milliseconds;
    if (!SetCommTimeouts(device->handle, &waiting)) return true;  // the next read will tell
    DWORD n = 0;
    BOOL ok = ReadFile(device->handle, &device->pending, 1, &n, nullptr);
    SetCommTimeouts(device->handle, &device->timeouts);
    if (!ok) return true;  // a condition that the next read shows
    device->hasPending = n == 1;
    return device->hasPending;
}

bool Write(SerialDevice *device, const void *data, size_t length) {
    if (!device || (!data && length)) return false;
    if (length == 0) return true;
    if (length > 0x7fffffff) return false;
    DWORD written = 0;
    return WriteFile(device->handle, data, static_cast<DWORD>(length), &written, nullptr) && written == length;
}

bool PurgeReceive(SerialDevice *device) {
    if (!device) return false;
    device->hasPending = false;
    return PurgeComm(device->handle, PURGE_RXCLEAR);
}

bool Close(SerialDevice *device) {
    if (!device) return false;
    bool closed = CloseHandle(device->handle);
    delete device;
    return closed;
}

const SerialBackend kWin32Serial = {
    OpenDevice, SetQueueSizes, GetTimeouts, SetTimeouts, ApplyLine, Read, WaitReadable, Write, PurgeReceive, Close,
};

}  // namespace

const SerialBackend &PlatformSerial() { return kWin32Serial; }

}  // namespace rukht
#endif
