// How the terminal's lines follow the host's writes on a port, learned from the lines so far:
// the shortest of the recent lines, and how soon after the host's write a line began at the
// earliest. A read can then sleep through most of a line that is still on the wire instead of
// waking for every piece the port hands over (a paced line hands one over about every
// millisecond, and each wake-up costs the processor more than the piece itself), and still
// wake in time to wait for the line's last piece with a poll that sees it arrive: the answer
// after the line goes out no later than without the sleep.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rukht {

class ReplyTiming {
  public:
    // The lines the estimates are taken over; a read sleeps only once this many are known.
    static constexpr size_t kLinesKept = 8;
    // The sleep ends this long before the earliest end of the line, so that the last piece
    // is waited for and seen arriving.
    static constexpr uint64_t kWakeBeforeEndMicros = 600;
    // A line that begins later than this after the host's write is no reply to it.
    static constexpr int64_t kReplyWithinMicros = 20000;

    // The line rate, which sets how long a line of n bytes is on the wire (10 bits a byte).
    void SetBaudRate(uint32_t baudRate) { baudRate_ = baudRate; }

    // A line of `length` bytes was complete at `atMicros` (a reading taken after the read that
    // brought its end). `seenArriving`: that read followed a wait its last piece ended, so the
    // reading is within a wake-up of the line's end; otherwise the end may have come earlier.
    // `writeEndsMicros`: when the wire had carried the host's last write (0: nothing written).
    void LineEnded(size_t length, uint64_t atMicros, bool seenArriving, uint64_t writeEndsMicros);

    // Until when a read that begins at `nowMicros`, with nothing of its line arrived yet, may
    // sleep: `nowMicros` when there is nothing to sleep through (too few lines known, short
    // lines, which arrive in a piece or two, or no recent write for the line to answer).
    uint64_t SleepUntil(uint64_t nowMicros, uint64_t writeEndsMicros) const;

  private:
    struct Line {
        size_t length;
        int64_t leadMicros;  // from the end of the host's write to the line's first byte
    };

    uint32_t baudRate_ = 9600;
    Line lines_[kLinesKept] = {};
    size_t known_ = 0;
    size_t next_ = 0;
};

}  // namespace rukht
