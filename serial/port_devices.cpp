// The port-number-to-device table (defaults: the platform's own devices) and its exported setter. The library reads no environment
// variable for it: the host configures the devices, or the defaults apply.
#include "serial/port_devices.h"

#include <cstdio>
#include <cstring>

#include "RukHTCom.h"
#include "platform/path_rules.h"

namespace rukht {
namespace {

constexpr int kPortCount = 8;
constexpr size_t kPathSize = 1024;

struct PortTable {
    char path[kPortCount][kPathSize];
    bool filled[kPortCount];
} g_ports;

// Length of a host's text, looked at no further than `limit` bytes (limit when it has no NUL
// there): the host's buffer may end right after them.
size_t BoundedLength(const char *text, size_t limit) {
    size_t n = 0;
    while (n < limit && text[n] != '\0') ++n;
    return n;
}

void RestoreDefault(int index) {
    DefaultPortDevice(index + 1, g_ports.path[index], kPathSize);
    g_ports.filled[index] = true;
}

}  // namespace

const char *PortDevicePath(int portNumber) {
    if (portNumber < 1 || portNumber > kPortCount) return nullptr;
    int index = portNumber - 1;
    if (!g_ports.filled[index]) RestoreDefault(index);
    return g_ports.path[index];
}

}  // namespace rukht

using namespace rukht;

// Nonzero on success; 0 for a port outside 1..8, and for a path too long to keep (a cut path
// would name some other device).
extern "C" RUKHT_API int32_t RUKHT_CALL RukHTSetPortDevice(int32_t port, const char *path) {
    if (port < 1 || port > kPortCount) return 0;
    int index = port - 1;
    if (!path || !*path) {
        RestoreDefault(index);
        return 1;
    }
    const size_t length = BoundedLength(path, kPathSize);
    if (length >= kPathSize) return 0;
    std::memcpy(g_ports.path[index], path, length + 1);
    g_ports.filled[index] = true;
    return 1;
}
