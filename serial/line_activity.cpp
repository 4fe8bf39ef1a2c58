// The line's last byte, received or sent, for the gap before writes.
#include "serial/line_activity.h"

#include <algorithm>

#include "serial/wire_time.h"

namespace rukht {

// The reading is rounded down to whole microseconds; one more keeps the gap whole.
void LineActivity::Received(uint64_t atMicros) { lastByteMicros_ = std::max(lastByteMicros_, atMicros + 1); }

void LineActivity::Sent(size_t count, uint64_t atMicros) {
    if (count == 0) return;
    const uint64_t begins = std::max(atMicros, sendingEndsMicros_);
    sendingEndsMicros_ = begins + WireMicrosAtMost(count, baudRate_);
    lastByteMicros_ = std::max(lastByteMicros_, sendingEndsMicros_ + 1);
}

}  // namespace rukht
