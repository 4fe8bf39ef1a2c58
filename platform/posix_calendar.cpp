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
    if (localtime_r(&t, &parts) == nullptr) return LocalTime();
    return LocalTimeOfParts(parts, parts.tm_gmtoff);
}

int64_t FileWrittenAt(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtime);
}

}  // namespace rukht
#endif
