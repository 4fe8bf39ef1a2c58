// The communication log: one library-wide text file, opened "a+" by RukHTDataLogStart and
// closed by RukHTDataLogEnd; the engines add a dated line for every data line they exchange.
// A host may start or end the log from any thread while a transfer writes to it: the three
// take one lock in turn, so a line is written whole into the log that is open when it begins.
#include "protocol/comm_log.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "RukHTCom.h"
#include "platform/calendar.h"
#include "platform/files.h"
#include "protocol/ht_status.h"

namespace rukht {
namespace {

std::mutex g_logLock;  // held for every use of g_log
FILE *g_log = nullptr;
// Whether g_log is open, readable without the lock: a transfer without a log takes no lock a
// line. A line that begins while another thread opens the log may miss it, as one that began
// just before would.
std::atomic<bool> g_logOpen{false};

const char *DirectionText(LogDirection direction) { return direction == LogDirection::Up ? " UP " : "DOWN"; }

// "(dir) MM/DD/YY HH:MM:SS [" - the part every line shares.
void WriteLinePrefix(LogDirection direction, const LocalTime &now) {
    std::fprintf(g_log, "(%s) %02d/%02d/%02d %02d:%02d:%02d [", DirectionText(direction), now.month, now.day,
                 now.year % 100, now.hour, now.minute, now.second);
}

// "] text" and the line end, then the flush that puts the line on disk before the next
// exchange. Write errors are ignored: the transfer goes on without its log.
void WriteLineRest(const char *text) {
    std::fputs("] ", g_log);
    WriteTextLine(g_log, text ? text : "");
    std::fflush(g_log);
}

// Closes the open log, if any; 0, or nonzero when closing failed. The lock is held.
int32_t CloseLog() {
    if (g_log == nullptr) return 0;
    std::fflush(g_log);
    const int closed = std::fclose(g_log);
    g_log = nullptr;
    g_logOpen.store(false);
    return closed;
}

}  // namespace

// The date is taken only for a log that is open: a transfer without one asks for no calendar
// time a record.
void WriteLogLine(LogDirection direction, int recordNumber, const char *text) {
    if (!g_logOpen.load()) return;
    std::lock_guard<std::mutex> lock(g_logLock);
    if (g_log == nullptr) return;
    WriteLinePrefix(direction, LocalTimeAt(NowSeconds()));
    std::fprintf(g_log, "%5d", recordNumber);
    WriteLineRest(text);
}

void WriteLogLine(LogDirection direction, const char *tag, const char *text) {
    if (!g_logOpen.load()) return;
    std::lock_guard<std::mutex> lock(g_logLock);
    if (g_log == nullptr) return;
    WriteLinePrefix(direction, LocalTimeAt(NowSeconds()));
    std::fputs(tag ? tag : "", g_log);
    WriteLineRest(text);
}

}  // namespace rukht

extern "C" {

RUKHT_API int32_t RUKHT_CALL RukHTDataLogEnd(void) {
    std::lock_guard<std::mutex> lock(rukht::g_logLock);
    return rukht::CloseLog();
}

RUKHT_API int32_t RUKHT_CALL RukHTDataLogStart(const char *path) {
    char defaultPath[520];
    if (path == nullptr || path[0] == '\0') {
        std::snprintf(defaultPath, sizeof defaultPath, "%sRukHTLog.txt", rukht::ModuleFolder());
        path = defaultPath;
    }
    std::lock_guard<std::mutex> lock(rukht::g_logLock);
    rukht::CloseLog();
    rukht::g_log = rukht::OpenFile(path, "a+");
    rukht::g_logOpen.store(rukht::g_log != nullptr);
    return rukht::g_log != nullptr ? 1 : 0;
}

}  // extern "C"
