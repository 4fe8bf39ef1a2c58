// When the line last carried a byte, either way, and so when the next write may go out: never
// less than 2 ms after that byte, and at once when the line has been quiet that long. Work done
// after a receive (storing a record) thus overlaps the gap instead of adding to it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rukht {

class LineActivity {
  public:
    // The quiet time the line keeps before every write.
    static constexpr uint64_t kGapMicros = 2000;

    // The line rate, which sets how long sent bytes stay on the wire (10 bits a byte).
    void SetBaudRate(uint32_t baudRate) { baudRate_ = baudRate; }

    // Bytes arrived; `atMicros` is a clock reading taken after the read returned them.
    void Received(uint64_t atMicros);

    // `count` bytes were handed to the port by `atMicros` (a reading taken once the write
    // returned): they are on the wire after the ones sent before, and the last of them is the
    // line's last byte until something follows.
    void Sent(size_t count, uint64_t atMicros);

    // The earliest clock reading at which the next write may start (0: at once, the line has
    // carried nothing yet).
    uint64_t NextWriteAt() const { return lastByteMicros_ == 0 ? 0 : lastByteMicros_ + kGapMicros; }

    // When the wire has carried everything written so far (0: nothing written yet).
    uint64_t SendingEndsAt() const { return sendingEndsMicros_; }

  private:
    uint32_t baudRate_ = 9600;
    uint64_t lastByteMicros_ = 0;
    uint64_t sendingEndsMicros_ = 0;  // when the wire has carried everything sent so far
};

}  // namespace rukht
