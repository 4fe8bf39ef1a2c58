// The system error of the last failed call on POSIX: errno with strerror's text. That text is in
// the character set of the host's locale (UTF-8 in a Japanese one); the library keeps it in code
// page 932, its own, and where it has no such form the C locale's English words stand instead.
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/os_error.h"
#include "platform/text_encoding.h"

namespace rukht {
namespace {

bool IsAscii(const char *text) {
    for (const char *c = text; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) >= 0x80) return false;
    return true;
}

std::string ReasonText(int code) {
    const char *reason = std::strerror(code);
    if (IsAscii(reason)) return reason;
    std::string cp932;
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 && Utf8ToCp932(reason, &cp932)) return cp932;
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c != static_cast<locale_t>(0) ? strerror_l(code, c) : "error " + std::to_string(code);
}

}  // namespace

void NoteOsError(const char *path) {
    const int code = errno;
    KeepOsError(code, path, ReasonText(code).c_str());
    errno = code;
}

}  // namespace rukht
