// The terminal side of the .SYN program download, as a Redez8000 plays it: the name line,
// the 100-byte companion block, then the program's blocks of the sizes its counts give, and
// "END". Each block is answered once it is complete; bytes beyond a block before its answer
// mean the PC sent a block of the wrong size. Bytes in, answer bytes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rukht::sim {

struct SynBehaviour {
    bool ignoreAnnouncement = false;  // never answers the name line
    int refuseBlock = -1;             // block index (0 = companion, 1 = header, 2 = N1, ...)
    std::string refusal = "NAK";      // the word sent for it: "NAK", "BEL", "FUL"
    int silentFromBlock = -1;         // from this block on nothing is answered
    std::string endAnswer = "ACK";    // answer to "END"; empty: silence
    int answerDelayMs = 0;            // each answer goes out this long after its block
};

struct SynRecord {
    std::vector<std::string> nameLines;  // every announcement received (CR removed)
    std::vector<uint8_t> companion;      // the 100-byte block
    std::vector<uint8_t> program;        // every program-file byte, in order
    std::vector<size_t> blockSizes;      // sizes of the blocks received, companion first
    int endsReceived = 0;
    bool oversize = false;  // more bytes arrived than the awaited block holds
};

class SynDownloadTerminal {
  public:
    explicit SynDownloadTerminal(SynBehaviour behaviour = {}) : behaviour_(behaviour) {}

    std::vector<uint8_t> Receive(const uint8_t *bytes, size_t length);
    // How many more bytes are needed before the terminal can answer (at least 1).
    size_t Wanted() const;

    uint32_t AnswerDelayMs() const { return static_cast<uint32_t>(behaviour_.answerDelayMs); }
    const SynRecord &Record() const { return record_; }
    // True once "END" was taken.
    bool Finished() const { return phase_ == Phase::Done; }

  private:
    enum class Phase { Name, Blocks, End, Done };
    size_t NextBlockSize() const;
    std::vector<uint8_t> Answer(const std::string &word) const;
    std::vector<uint8_t> TakeLine();
    std::vector<uint8_t> TakeBlock();

    SynBehaviour behaviour_;
    SynRecord record_;
    std::vector<uint8_t> pending_;
    Phase phase_ = Phase::Name;
    int blockIndex_ = 0;
    uint32_t firstCount_ = 0;
    uint32_t thirdCount_ = 0;
};

}  // namespace rukht::sim
