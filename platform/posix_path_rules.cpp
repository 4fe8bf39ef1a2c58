// Path and device rules on POSIX: "/" separates, the serial ports are /dev/ttyS<n-1>.
#if !defined(_WIN32)
#include "platform/path_rules.h"

#include <cstdio>

namespace rukht {

char PathSeparator() { return '/'; }
const char *PathSeparatorText() { return "/"; }

bool IsAbsolutePath(const char *path) { return path != nullptr && path[0] == '/'; }

void DefaultPortDevice(int portNumber, char *out, size_t capacity) {
    if (capacity == 0) return;
    std::snprintf(out, capacity, "/dev/ttyS%d", portNumber - 1);
}

}  // namespace rukht
#endif
