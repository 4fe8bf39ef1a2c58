// The calendar on Windows: time(), localtime_s and the file's last write time.
#if defined(_WIN32)
#include "platform/calendar.h"
#include "platform/win32_wide_text.h"

#include <windows.h>

#include <ctime>

namespace rukht {

int64_t NowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

LocalTime LocalTimeAt(int64_t seconds) {
    const __time64_t t = static_cast<__time64_t>(seconds);
    struct tm parts {};
    if (_localtime64_s(&parts, &t) != 0) return LocalTime();
    // The local time read as if it were UTC, less the moment itself.
    return LocalTimeOfParts(parts, static_cast<long>(_mkgmtime64(&parts) - t));
}

int64_t FileWrittenAt(const std::string &path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    std::wstring wide;
    if (!WideOfCp932(path.c_str(), &wide) || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
        return -1;
    ULARGE_INTEGER written;
    written.LowPart = data.ftLastWriteTime.dwLowDateTime;
    written.HighPart = data.ftLastWriteTime.dwHighDateTime;
    // 100 ns steps since 1601-01-01; 11,644,473,600 s from then to 1970-01-01.
    return static_cast<int64_t>(written.QuadPart / 10000000u) - 11644473600LL;
}

}  // namespace rukht
#endif
