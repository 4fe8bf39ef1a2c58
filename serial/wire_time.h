// How long bytes take on the serial wire: a start bit, eight data bits and a stop bit each, at
// the line rate (a rate of 0 counts as 9600).
#pragma once

#include <cstddef>
#include <cstdint>

namespace rukht {

constexpr uint64_t kBitsPerByte = 10;

// Rounded down: the bytes cannot have taken less.
inline uint64_t WireMicrosAtLeast(size_t count, uint32_t baudRate) {
    const uint64_t rate = baudRate ? baudRate : 9600;
    return static_cast<uint64_t>(count) * kBitsPerByte * 1000000u / rate;
}

// Rounded up: the wire is surely done with the bytes after this long.
inline uint64_t WireMicrosAtMost(size_t count, uint32_t baudRate) {
    const uint64_t rate = baudRate ? baudRate : 9600;
    return (static_cast<uint64_t>(count) * kBitsPerByte * 1000000u + rate - 1) / rate;
}

}  // namespace rukht
