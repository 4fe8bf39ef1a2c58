// The calendar: the time of day in the local time zone, now or when a file was last written.
// Safe to call from any thread (no shared buffer, as std::localtime has).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace rukht {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    long utcOffsetSeconds = 0;  // east of Greenwich positive
};

// The fields of a broken-down local time, as both back ends get one.
inline LocalTime LocalTimeOfParts(const std::tm &parts, long utcOffsetSeconds) {
    LocalTime local;
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.day = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = parts.tm_sec;
    local.utcOffsetSeconds = utcOffsetSeconds;
    return local;
}

// Seconds since 1970-01-01 UTC.
int64_t NowSeconds();
LocalTime LocalTimeAt(int64_t seconds);

// When the file (a native path) was last written; -1 when it cannot be queried.
int64_t FileWrittenAt(const std::string &path);

}  // namespace rukht
