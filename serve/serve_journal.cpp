// Writing the journal of rukht serve.
#include "serve/serve_journal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/calendar.h"

namespace rukht::cli {
namespace {

// A field never breaks the line: tabs and line ends become blanks, nothing becomes "-".
std::string Field(const std::string &text) {
    if (text.empty()) return "-";
    std::string field = text;
    for (char &c : field)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return field;
}

}  // namespace

std::string JournalTime(int64_t seconds) {
    const LocalTime t = LocalTimeAt(seconds);
    const long offset = std::labs(t.utcOffsetSeconds) / 60;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.utcOffsetSeconds < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

bool Journal::AppendLine(const std::string &line) const {
    FILE *file = std::fopen(path_.c_str(), "ab");  // appending: every write goes to the end
    if (file == nullptr) return false;
    // One buffer for the whole line, so that it leaves in a single write.
    std::setvbuf(file, nullptr, _IOFBF, line.size() + 1);
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    return std::fclose(file) == 0 && written;
}

bool Journal::Append(const JournalEntry &entry, int64_t when) const {
    const std::string port = entry.port > 0 ? "COM" + std::to_string(entry.port) : "";
    const std::string records = entry.records >= 0 ? std::to_string(entry.records) : "";
    std::string line = JournalTime(when);
    for (const std::string *field : {&port, &entry.terminal, &records, &entry.result, &entry.file, &entry.note})
        line += "\t" + Field(*field);
    return AppendLine(line + "\n");
}

bool Journal::Append(const JournalEntry &entry) const { return Append(entry, NowSeconds()); }

bool Journal::Begin() const {
    FILE *file = std::fopen(path_.c_str(), "ab");
    if (file == nullptr) return false;
    // Where an appending stream starts before its first write is the library's choice: look.
    const bool empty = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) == 0;
    std::fclose(file);
    return !empty || AppendLine("# time\tport\tterminal\trecords\tresult\tfile\tnote\n");
}

}  // namespace rukht::cli
