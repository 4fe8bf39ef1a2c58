// Every byte that crossed the simulated line, in order, with the time, the sender and the line
// rate at that moment. Scenarios and tests read it to check what the library sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace rukht::sim {

enum class Side {
    Host,      // sent by the library (the PC)
    Terminal,  // sent by the simulated terminal
    Adapter,   // sent by the simulated RE-705 adapter (its probe answers)
};

struct TranscriptEntry {
    uint32_t atMs = 0;  // since the terminal was opened
    Side from = Side::Host;
    std::string bytes;       // as one read or one write carried them
    uint32_t baudRate = 0;   // line rate when the bytes crossed
    bool understood = true;  // false: host bytes at a rate the receiver does not listen at
};

// Keeps the latest entries, up to a number of line bytes, so that a long run does not grow
// without bound; every entry also goes to the sink, when one is set, as it is made.
class Transcript {
  public:
    using Sink = std::function<void(const TranscriptEntry &)>;
    // tailBytes 0: keep every entry.
    void Configure(size_t tailBytes, Sink sink);
    void Add(TranscriptEntry entry);
    // Entries let go to keep the tail within its bytes.
    size_t Dropped() const;
    std::vector<TranscriptEntry> Entries() const;
    // Everything one side sent, concatenated.
    std::string BytesFrom(Side side) const;
    // The host's bytes cut into lines at CR (CR removed; an unfinished tail is left out).
    std::vector<std::string> HostLines() const;
    // One entry per line: time, sender, rate and the bytes with control bytes escaped (after a
    // line that says how many earlier entries were let go, if any).
    std::string Format() const;

  private:
    mutable std::mutex mutex_;
    std::deque<TranscriptEntry> entries_;
    size_t keptBytes_ = 0;
    size_t tailBytes_ = 0;
    size_t dropped_ = 0;
    Sink sink_;
};

// One entry as Format writes it, with its line end.
std::string FormatEntry(const TranscriptEntry &entry);

// Bytes with CR, LF, backslash and the other control bytes written as escapes (\r, \x0F);
// bytes from 0x80 up stay as they are (code page 932 text).
std::string EscapeBytes(const std::string &bytes);

}  // namespace rukht::sim
