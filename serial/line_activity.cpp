// The line's last byte, received or sent, for the gap before writes.
#include "serial/line_activity.h"

#include <algorithm>

namespace rukht {
namespace {
// A start bit, eight data bits and a stop bit.
constexpr uint64_t kBitsPerByte = 10;
}  // namespace

// Rounded up: the gap is counted from the moment the wire is surely done.
uint64_t LineActivity::WireMicros(size_t count) const {
    const uint64_t rate = baudRate_ ? baudRate_ : 9600;
    return (static_cast<uint64_t>(count) * kBitsPerByte * 1000000u + rate - 1) / rate;
}

// The reading is rounded down to whole microseconds; one more keeps the gap whole.
void LineActivity::Received(uint64_t atMicros) {
    lastByteMicros_ = std::max(lastByteMicros_, atMicros + 1);
}

void LineActivity::Sent(size_t count, uint64_t atMicros) {
    if (count == 0) return;
    const uint64_t begins = std::max(atMicros, sendingEndsMicros_);
    sendingEndsMicros_ = begins + WireMicros(count);
    lastByteMicros_ = std::max(lastByteMicros_, sendingEndsMicros_ + 1);
}

}  // namespace rukht
