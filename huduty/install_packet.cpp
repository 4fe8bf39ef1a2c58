// Building and recognising install-protocol packets and answers.
#include "huduty/install_packet.h"

#include <cstring>

namespace hud {

// Works bit by bit from the top bit down. Passing an earlier result as crc continues the sum, so
// data in several pieces gives the same value as one joined buffer.
uint16_t Crc16(const uint8_t *bytes, size_t length, uint16_t crc) {
    for (size_t i = 0; i < length; ++i) {
        crc = static_cast<uint16_t>(crc ^ (bytes[i] << 8));
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

size_t BuildPacket(uint8_t kind, uint8_t seq, const uint8_t *payload, size_t payloadLength, uint8_t *out) {
    if (payloadLength > kMaxPayload) return 0;
    out[0] = kStx;
    out[1] = kind;
    out[2] = seq;
    PutLe16(out + 3, static_cast<uint32_t>(payloadLength));
    if (payloadLength > 0) std::memcpy(out + 5, payload, payloadLength);
    // The sum starts at kind and leaves STX out. With a 10-byte payload it covers 14 bytes, lands
    // in out[15] and out[16], and the packet is 17 bytes long.
    uint16_t crc = Crc16(out + 1, 4 + payloadLength);
    out[5 + payloadLength] = static_cast<uint8_t>(crc >> 8);
    out[6 + payloadLength] = static_cast<uint8_t>(crc);
    return payloadLength + kPacketOverhead;
}

void BuildAnswer(uint8_t code, uint8_t seq, uint8_t *out) {
    out[0] = code;
    out[1] = seq;
    out[2] = static_cast<uint8_t>(~seq);
}

bool FindAnswer(const uint8_t *bytes, size_t length, uint8_t *code, uint8_t *seq, size_t *consumed) {
    for (size_t i = 0; i + kAnswerSize <= length; ++i) {
        uint8_t c = bytes[i];
        // The complement keeps stray code bytes from passing as answers: 06 05 FA is an ACK for
        // packet 5. In 41 06 05 FA the match is at index 1, so 4 bytes are consumed.
        if ((c == kAck || c == kNak || c == kCan) && bytes[i + 2] == static_cast<uint8_t>(~bytes[i + 1])) {
            *code = c;
            *seq = bytes[i + 1];
            *consumed = i + kAnswerSize;
            return true;
        }
    }
    // Keep the last bytes: they may be the beginning of an answer still arriving.
    *consumed = length >= kAnswerSize ? length - (kAnswerSize - 1) : 0;
    return false;
}

PacketScan ScanPacket(const uint8_t *bytes, size_t length, size_t *size) {
    if (length == 0) return PacketScan::Incomplete;
    if (bytes[0] != kStx) return PacketScan::Noise;
    if (length < 5) return PacketScan::Incomplete;
    size_t payloadLength = GetLe16(bytes + 3);
    // Tested before waiting for the rest, otherwise a damaged length field would hold the scan at
    // Incomplete for bytes that may never come.
    if (payloadLength > kMaxPayload) return PacketScan::Noise;
    size_t total = payloadLength + kPacketOverhead;
    if (length < total) return PacketScan::Incomplete;
    uint16_t crc = Crc16(bytes + 1, 4 + payloadLength);
    if (bytes[5 + payloadLength] != static_cast<uint8_t>(crc >> 8) ||
        bytes[6 + payloadLength] != static_cast<uint8_t>(crc))
        return PacketScan::Noise;
    *size = total;
    return PacketScan::Packet;
}

}  // namespace hud
