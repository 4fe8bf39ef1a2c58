// The journal of rukht serve: one line per transfer and per event of the serve (a worker
// started or ended, a device gone), written as it happens by whichever process saw it. The
// lines are tab-separated, for people and for scripts (cut, awk, a spreadsheet):
//
//   time                       port  terminal  records  result       file                          note
//   2026-12-25T17:15:02+09:00  COM3  STOCK     1000     OK           20261225-171502_STOCK.CSV
//
// `result` is the transfer's result code by name (OK for a normal end) or an event in capitals
// (WORKER_STARTED, WORKER_DIED, DEVICE_UNAVAILABLE ...); a field without value holds "-".
// Each line goes to the end of the file in one write, so the lines of several processes never
// mix; lines starting with '#' are comments (the column names at the top).
#pragma once

#include <cstdint>
#include <string>

namespace rukht::cli {

struct JournalEntry {
    int port = 0;          // COM1..COM8; 0: the serve as a whole
    std::string terminal;  // the name the terminal announced (UTF-8)
    long records = -1;     // -1: not known
    std::string result;
    std::string file;  // the file the records went into
    std::string note;  // for people: what happened
};

class Journal {
  public:
    explicit Journal(std::string path) : path_(std::move(path)) {}
    const std::string &path() const { return path_; }
    // Appends the entry stamped with the local time of `when` (seconds since 1970, UTC).
    bool Append(const JournalEntry &entry, int64_t when) const;
    bool Append(const JournalEntry &entry) const;
    // Writes the column names when the journal is new or empty.
    bool Begin() const;

  private:
    bool AppendLine(const std::string &line) const;
    std::string path_;
};

// The journal's time stamp: 2026-12-25T17:15:02+09:00.
std::string JournalTime(int64_t seconds);

}  // namespace rukht::cli
