// Packets of the install protocol between the installer and a RAV1000/VAZ2600 terminal, and
// the terminal's three-byte answers. Both sides build and check them with these functions.
//
//   packet:  STX(0x02) kind seq lenLow lenHigh payload... crcHigh crcLow
//   answer:  code seq ~seq          code = ACK 0x06, NAK 0x15 or CAN 0x18
//
// The CRC is CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF) over kind, seq, the two
// length bytes and the payload. The payload is at most kMaxPayload bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hud {

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kCan = 0x18;

// Packet kinds.
constexpr uint8_t kStartPacket = 'S';  // id[3] flags dataBytes(4 LE) blocks(2 LE) start(4 LE)
constexpr uint8_t kDataPacket = 'D';   // address(4 LE) data[1..256]
constexpr uint8_t kEndPacket = 'E';    // dataBytes(4 LE) crc16 of every data byte (2 LE)
constexpr uint8_t kAbortPacket = 'A';  // empty; not answered

constexpr size_t kMaxBlockData = 256;
constexpr size_t kMaxPayload = 4 + kMaxBlockData;
constexpr size_t kPacketOverhead = 7;
constexpr size_t kMaxPacket = kMaxPayload + kPacketOverhead;
constexpr size_t kStartPayload = 14;
constexpr size_t kEndPayload = 6;
constexpr size_t kAnswerSize = 3;

uint16_t Crc16(const uint8_t *bytes, size_t length, uint16_t crc = 0xFFFF);

// Writes the packet into out (kMaxPacket bytes); returns its size, 0 when payload is too long.
size_t BuildPacket(uint8_t kind, uint8_t seq, const uint8_t *payload, size_t payloadLength, uint8_t *out);

void BuildAnswer(uint8_t code, uint8_t seq, uint8_t *out);

// Looks for the first complete, valid answer in bytes; skips noise before it. Returns true
// and sets code/seq when one is found; *consumed tells how many bytes were used up (all noise
// and the answer), so the caller can keep any rest.
bool FindAnswer(const uint8_t *bytes, size_t length, uint8_t *code, uint8_t *seq, size_t *consumed);

enum class PacketScan { Incomplete, Packet, Noise };

// Terminal side: examines bytes that begin a packet. Packet: a valid packet of *size bytes;
// Noise: the first byte cannot begin a valid packet (bad STX, length or CRC) and is dropped;
// Incomplete: more bytes are needed.
PacketScan ScanPacket(const uint8_t *bytes, size_t length, size_t *size);

inline void PutLe16(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t *p, uint32_t v) {
    PutLe16(p, v);
    PutLe16(p + 2, v >> 16);
}
inline uint32_t GetLe16(const uint8_t *p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
inline uint32_t GetLe32(const uint8_t *p) { return GetLe16(p) | GetLe16(p + 2) << 16; }

}  // namespace hud
