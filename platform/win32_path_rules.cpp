// Path and device rules on Windows: "\" separates, a drive or a leading "\" makes a path
// absolute, and COMn is the port itself (its device path \\.\COMn also reaches COM10 and up).
#if defined(_WIN32)
#include "platform/path_rules.h"

#include <cstdio>
#include <cstring>

namespace rukht {

char PathSeparator() { return '\\'; }
const char *PathSeparatorText() { return "\\"; }

// ':' and a leading '\' are single-byte characters; neither byte occurs as the second byte of
// a double-byte character, so a plain search finds them.
bool IsAbsolutePath(const char *path) {
    return path != nullptr && (path[0] == '\\' || std::strchr(path, ':') != nullptr);
}

void DefaultPortDevice(int portNumber, char *out, size_t capacity) {
    if (capacity == 0) return;
    std::snprintf(out, capacity, "\\\\.\\COM%d", portNumber);
}

}  // namespace rukht
#endif
