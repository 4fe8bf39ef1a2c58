// The calendar on POSIX: time(), localtime_r and the file's modification time.
#if !defined(_WIN32)
#include "platform/calendar.h"

#include <sys/stat.h>

#include <ctime>

namespace rukht {

int64_t NowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

LocalTime LocalTimeAt(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts {};
    LocalTime local;
    if (localtime_r(&t, &parts) == nullptr) return local;
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.day = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = parts.tm_sec;
    local.utcOffsetSeconds = parts.tm_gmtoff;
    return local;
}

int64_t FileWrittenAt(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtime);
}

}  // namespace rukht
#endif
