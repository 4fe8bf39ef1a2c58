// The lines that answered the host's writes, for the sleep of a read through the bulk of the
// next one.
#include "serial/reply_timing.h"

#include <algorithm>

#include "serial/wire_time.h"

namespace rukht {

void ReplyTiming::LineEnded(size_t length, uint64_t atMicros, bool seenArriving, uint64_t writeEndsMicros) {
    if (writeEndsMicros == 0 || length == 0) return;
    int64_t lead = static_cast<int64_t>(atMicros) - static_cast<int64_t>(WireMicrosAtLeast(length, baudRate_)) -
                   static_cast<int64_t>(writeEndsMicros);
    if (lead > kReplyWithinMicros) return;
    // Found whole by a read that waited for nothing: it may have ended a while before, and the
    // next sleep ends sooner, until a line is seen arriving again.
    if (!seenArriving) lead -= static_cast<int64_t>(kWakeBeforeEndMicros);
    lines_[next_] = {length, lead};
    next_ = (next_ + 1) % kLinesKept;
    known_ = std::min(known_ + 1, kLinesKept);
}

uint64_t ReplyTiming::SleepUntil(uint64_t nowMicros, uint64_t writeEndsMicros) const {
    if (known_ < kLinesKept || writeEndsMicros == 0) return nowMicros;
    if (nowMicros > writeEndsMicros + static_cast<uint64_t>(kReplyWithinMicros)) return nowMicros;
    size_t shortest = lines_[0].length;
    int64_t soonest = lines_[0].leadMicros;
    for (const Line &line : lines_) {
        shortest = std::min(shortest, line.length);
        soonest = std::min(soonest, line.leadMicros);
    }
    const uint64_t wire = WireMicrosAtLeast(shortest, baudRate_);
    if (wire < 2 * kWakeBeforeEndMicros) return nowMicros;
    const int64_t wake = static_cast<int64_t>(writeEndsMicros) + soonest + static_cast<int64_t>(wire) -
                         static_cast<int64_t>(kWakeBeforeEndMicros);
    return wake > static_cast<int64_t>(nowMicros) ? static_cast<uint64_t>(wake) : nowMicros;
}

}  // namespace rukht
