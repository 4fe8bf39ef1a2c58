// The terminal side of the installer's protocol, as a RAV1000/VAZ2600 terminal plays it:
// takes the start, data and end packets, answers them, and keeps the program it received.
// Bytes in, answer bytes out; the scenario around it moves them over the line.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rukht::sim {

struct HexInstallBehaviour {
    int silentFromPacket = -1;  // from this packet on (0 = the start packet) nothing is answered
    int nakPacket = -1;         // this packet is refused with NAK ...
    int nakTimes = 0;           // ... this many times (a large number: always)
    int canPacket = -1;         // this packet is answered with CAN
    int answerDelayMs = 0;      // each answer goes out this long after its block
};

struct HexInstallRecord {
    std::string terminalId;  // the 3 characters of the start packet
    uint8_t flags = 0;
    uint32_t announcedBytes = 0;
    uint32_t announcedBlocks = 0;
    uint32_t startAddress = 0;
    std::map<uint32_t, uint8_t> memory;  // every data byte by its address
    std::vector<size_t> blockSizes;      // data bytes of each accepted data packet, in order
    int packetsSeen = 0;                 // valid packets received, repeats included
    int abortsSeen = 0;
    bool confirmed = false;  // the end packet matched the data (count and CRC)
};

class HexInstallTerminal {
  public:
    explicit HexInstallTerminal(HexInstallBehaviour behaviour = {}) : behaviour_(behaviour) {}

    // Feeds received bytes; returns what the terminal answers.
    std::vector<uint8_t> Receive(const uint8_t *bytes, size_t length);
    // How many more bytes are needed before a packet can be complete (at least 1).
    size_t Wanted() const;
    // True once the install ended (confirmed, aborted or cancelled by us).
    bool Finished() const { return record_.confirmed || record_.abortsSeen > 0 || cancelled_; }

    uint32_t AnswerDelayMs() const { return static_cast<uint32_t>(behaviour_.answerDelayMs); }
    const HexInstallRecord &Record() const { return record_; }

  private:
    std::vector<uint8_t> Handle(const uint8_t *packet, size_t size);
    bool Accept(const uint8_t *packet, size_t size);

    HexInstallBehaviour behaviour_;
    HexInstallRecord record_;
    std::vector<uint8_t> pending_;
    bool cancelled_ = false;
    int packetIndex_ = 0;  // index of the packet awaited (repeats of one packet share it)
    int naksGiven_ = 0;
    int lastAcceptedSeq_ = -1;
    uint16_t crc_ = 0xFFFF;
    uint32_t bytesStored_ = 0;
};

}  // namespace rukht::sim
