// The system error of the last failed call on Windows: GetLastError with the system's text
// (FormatMessageW, in the system's language) in code page 932.
#include <windows.h>

#include "platform/os_error.h"
#include "platform/win32_wide_text.h"

namespace rukht {

void NoteOsError(const char *path) {
    const DWORD code = GetLastError();
    wchar_t reason[512] = L"";
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reason,
                                  sizeof reason / sizeof reason[0], nullptr);
    while (length > 0 && (reason[length - 1] == L'\r' || reason[length - 1] == L'\n' || reason[length - 1] == L' '))
        --length;
    KeepOsError(static_cast<int32_t>(code), path, Cp932Text(std::wstring_view(reason, length)).c_str());
    SetLastError(code);
}

}  // namespace rukht
