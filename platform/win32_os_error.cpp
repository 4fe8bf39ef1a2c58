// The system error of the last failed call on Windows: GetLastError with the system's text in
// the ANSI code page (932 on a Japanese system).
#include <windows.h>

#include "platform/os_error.h"

namespace rukht {

void NoteOsError(const char *path) {
    const DWORD code = GetLastError();
    char reason[512] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  reason, sizeof reason, nullptr);
    while (length > 0 && (reason[length - 1] == '\r' || reason[length - 1] == '\n' || reason[length - 1] == ' '))
        reason[--length] = '\0';
    KeepOsError(static_cast<int32_t>(code), path, reason);
    SetLastError(code);
}

}  // namespace rukht
