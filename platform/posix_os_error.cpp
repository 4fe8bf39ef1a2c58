// The system error of the last failed call on POSIX: errno with strerror's text.
#include <cerrno>
#include <cstring>

#include "platform/os_error.h"

namespace rukht {

void NoteOsError(const char *path) {
    const int code = errno;
    KeepOsError(code, path, std::strerror(code));
    errno = code;
}

}  // namespace rukht
