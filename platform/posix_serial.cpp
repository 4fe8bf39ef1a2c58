// The serial back end on POSIX: a termios device opened non-blocking and exclusively, in raw
// mode (8N1, no flow control, no translation, no echo, no signals); reads return at once,
// waits use poll(), writes are bounded by the port's write time-out.
#if !defined(_WIN32)
#include "platform/serial_port.h"
#include "platform/os_error.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/clock.h"
#include "platform/text_encoding.h"

namespace rukht {

struct SerialDevice {
    int fd = -1;
    SerialTimeouts timeouts;
    // The waiting poll saw the other end hang up (or the device fail): reads that find nothing
    // fail from then on. A raw terminal's read returns 0 both for "nothing yet" and after a
    // hang-up, so only the poll can tell them apart; it stays so, a hang-up is for good.
    bool hungUp = false;
};

namespace {

bool SpeedFor(uint32_t baudRate, speed_t *speed) {
    switch (baudRate) {
    case 9600: *speed = B9600; return true;
    case 19200: *speed = B19200; return true;
    case 38400: *speed = B38400; return true;
    case 57600: *speed = B57600; return true;
    case 115200: *speed = B115200; return true;
    default: return false;
    }
}

SerialDevice *OpenDevice(const char *path) {
    if (!path || !*path) return nullptr;
    std::string native = NativePath(path);
    int fd = ::open(native.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        NoteOsError(path);
        return nullptr;
    }
    // No sharing: flock keeps out other programs that lock (and root, whom TIOCEXCL lets
    // through); TIOCEXCL keeps out plain opens by others.
    struct termios probe;
    if (tcgetattr(fd, &probe) != 0) {
        KeepOsError(errno, path, "not a serial device");
        ::close(fd);
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        KeepOsError(errno, path, "in use by another program");
        ::close(fd);
        return nullptr;
    }
    ioctl(fd, TIOCEXCL);
    auto *device = new SerialDevice;
    device->fd = fd;
    return device;
}

bool SetQueueSizes(SerialDevice *device, uint32_t, uint32_t) {
    // The kernel's queues are fixed; the request is met by their being at least that large.
    return device != nullptr;
}

bool GetTimeouts(SerialDevice *device, SerialTimeouts *timeouts) {
    if (!device || !timeouts) return false;
    *timeouts = device->timeouts;
    return true;
}

bool SetTimeouts(SerialDevice *device, const SerialTimeouts *timeouts) {
    if (!device || !timeouts) return false;
    device->timeouts = *timeouts;
    return true;
}

bool SetModemLine(int fd, int line, bool on) {
    int bits = line;
    if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return true;
    // A pseudo-terminal has no modem lines.
    return errno == ENOTTY || errno == EINVAL;
}

bool ApplyLine(SerialDevice *device, const LineSettings *settings) {
    if (!device || !settings) return false;
    speed_t speed;
    if (!SpeedFor(settings->baudRate, &speed)) return false;
    struct termios tio;
    if (tcgetattr(device->fd, &tio) != 0) return false;
    tio.c_iflag = IGNBRK;
    if (settings->xonXoffInput) tio.c_iflag |= IXOFF;
    if (settings->xonXoffOutput) tio.c_iflag |= IXON;
    if (settings->parity) tio.c_iflag |= INPCK;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    tio.c_cflag = CREAD | CLOCAL | HUPCL;
    tio.c_cflag |= settings->dataBits == 7 ? CS7 : CS8;
    if (settings->parity) tio.c_cflag |= PARENB;
    if (settings->stopBits == 2) tio.c_cflag |= CSTOPB;
    if (settings->ctsOutputFlow) tio.c_cflag |= CRTSCTS;
    for (auto &c : tio.c_cc) c = 0;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(device->fd, TCSANOW, &tio) != 0) return false;
    // tcsetattr succeeds when any part applied; the rate is what matters to the peer.
    struct termios applied;
    if (tcgetattr(device->fd, &applied) != 0 || cfgetospeed(&applied) != speed) return false;
    return SetModemLine(device->fd, TIOCM_DTR, settings->dtrOn) && SetModemLine(device->fd, TIOCM_RTS, settings->rtsOn);
}

bool Read(SerialDevice *device, void *buffer, size_t capacity, size_t *got) {
    if (got) *got = 0;
    if (!device || !buffer || !got) return false;
    if (capacity == 0) return true;
    ssize_t n = ::read(device->fd, buffer, capacity);
    if (n > 0) {
        *got = static_cast<size_t>(n);
        return true;
    }
    // Nothing arrived, or the other end hung up (a vanished adapter, a closed pseudo-terminal):
    // the latter only once the waiting poll has said so, with no system call of its own here.
    if (n == 0) return !device->hungUp;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

bool WaitReadable(SerialDevice *device, uint32_t milliseconds) {
    if (!device) return false;
    struct pollfd p = {device->fd, POLLIN, 0};
    int timeout = milliseconds > 0x7fffffffu ? 0x7fffffff : static_cast<int>(milliseconds);
    int n = ::poll(&p, 1, timeout);
    if (n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) device->hungUp = true;
    return n > 0;
}

bool Write(SerialDevice *device, const void *data, size_t length) {
    if (!device || (!data && length)) return false;
    const uint32_t limit = device->timeouts.writeTotalConstant +
                           device->timeouts.writeTotalMultiplier * static_cast<uint32_t>(length);
    const uint32_t start = TickCount();
    const auto *bytes = static_cast<const unsigned char *>(data);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(device->fd, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        // No time-outs set means no limit, as with a Win32 port.
        uint32_t elapsed = TicksSince(start);
        if (limit != 0 && elapsed >= limit) return false;
        struct pollfd p = {device->fd, POLLOUT, 0};
        int wait = limit != 0 ? static_cast<int>(limit - elapsed) : 100;
        if (::poll(&p, 1, wait) < 0 && errno != EINTR) return false;
    }
    return true;
}

bool PurgeReceive(SerialDevice *device) { return device && tcflush(device->fd, TCIFLUSH) == 0; }

bool Close(SerialDevice *device) {
    if (!device) return false;
    // The exclusive flag outlives this descriptor when another one keeps the device open.
    ioctl(device->fd, TIOCNXCL);
    bool closed = ::close(device->fd) == 0;
    delete device;
    return closed;
}

const SerialBackend kPosixSerial = {
    OpenDevice, SetQueueSizes, GetTimeouts, SetTimeouts, ApplyLine, Read, WaitReadable, Write, PurgeReceive, Close,
};

}  // namespace

const SerialBackend &PlatformSerial() { return kPosixSerial; }

}  // namespace rukht
#endif
