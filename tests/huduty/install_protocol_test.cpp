// The install exchange between the installer and the simulated terminal, joined by an
// in-memory line: blocks, retries, refusals, silence and suspension.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "huduty/hud_installer.h"
#include "huduty/install_packet.h"
#include "huduty/install_protocol.h"
#include "platform/clock.h"
#include "sim/hex_install_terminal.h"

namespace {

// The terminal works inside Write, so no thread is needed: a packet is handled at once and its
// answer waits in answers until Read takes it. writes counts every sending, resends and lost
// answers included, and the tests use it to check how often the installer tried.
struct MemoryLine {
    rukht::sim::HexInstallTerminal terminal;
    std::deque<uint8_t> answers;
    int writes = 0;
    bool dropFirstAnswer = false;
};

bool Write(void *port, const uint8_t *bytes, size_t length) {
    auto *line = static_cast<MemoryLine *>(port);
    ++line->writes;
    std::vector<uint8_t> answer = line->terminal.Receive(bytes, length);
    // The terminal has already handled the packet at this point; just its answer is lost. The flag
    // falls at the first non-empty answer, so a resend is answered normally, and the return value
    // is true because the sending itself worked.
    if (line->dropFirstAnswer && !answer.empty()) {
        line->dropFirstAnswer = false;
        return true;
    }
    line->answers.insert(line->answers.end(), answer.begin(), answer.end());
    return true;
}

int Read(void *port, uint8_t *bytes, size_t capacity, uint32_t waitMs) {
    auto *line = static_cast<MemoryLine *>(port);
    // Answers are queued by Write alone, so nothing can arrive during the wait: an empty queue
    // sleeps the whole waitMs and returns 0. The sleep lets the installer's silence limit run out
    // in real time.
    if (line->answers.empty()) {
        rukht::SleepMs(waitMs);
        return 0;
    }
    size_t n = 0;
    while (n < capacity && !line->answers.empty()) {
        bytes[n++] = line->answers.front();
        line->answers.pop_front();
    }
    return static_cast<int>(n);
}

void Clear(void *port) { static_cast<MemoryLine *>(port)->answers.clear(); }

// 600 bytes at 0x2000 (three blocks: 256, 256, 88) and 10 bytes at 0x9000.
hud::HexImage SampleImage() {
    hud::HexImage image;
    std::vector<uint8_t> first(600), second(10);
    // The cast keeps the low byte, so the pattern wraps: byte 599 is 599 * 7 = 4193, stored as
    // 0x61.
    for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>(i * 7);
    for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(0xA0 + i);
    image.runs.push_back({0x2000, first});
    image.runs.push_back({0x9000, second});
    image.dataBytes = 610;
    image.startAddress = 0x2000;
    return image;
}

struct InstallRun {
    int32_t result;
    hud::InstallProgress progress;
};

// silenceMs and pump go only into own, so they have no effect when the caller passes a control. A
// test that must change the control during the run, as the suspend test does, has to pass its own
// and put both values in it.
InstallRun Install(MemoryLine &line, uint32_t silenceMs = 600, HudPumpStep pump = nullptr,
                   hud::InstallControl *control = nullptr) {
    hud::InstallLine ops{&line, Write, Read, Clear};
    hud::InstallControl own{silenceMs, 3, 1, pump, false};
    if (control == nullptr) control = &own;
    InstallRun run{};
    run.result = hud::RunInstall(ops, SampleImage(), "AB", control, &run.progress);
    return run;
}

}  // namespace

TEST(InstallProtocol, ImageArrivesInBlocksAndIsConfirmed) {
    MemoryLine line;
    InstallRun run = Install(line);
    ASSERT_EQ(run.result, HUD_OK);
    const rukht::sim::HexInstallRecord &record = line.terminal.Record();
    EXPECT_EQ(record.terminalId, "AB ");
    EXPECT_EQ(record.flags, 1);
    EXPECT_EQ(record.announcedBytes, 610u);
    // A block does not cross from one run to the next: 600 bytes give 256 + 256 + 88 and the 10
    // bytes at 0x9000 get a block of their own. Packed together, 610 bytes would fit in three.
    EXPECT_EQ(record.announcedBlocks, 4u);
    EXPECT_EQ(record.startAddress, 0x2000u);
    EXPECT_EQ(record.blockSizes, (std::vector<size_t>{256, 256, 88, 10}));
    EXPECT_TRUE(record.confirmed);
    ASSERT_EQ(record.memory.size(), 610u);
    EXPECT_EQ(record.memory.at(0x2000 + 599), static_cast<uint8_t>(599 * 7));
    EXPECT_EQ(record.memory.at(0x9009), 0xA9);
    EXPECT_EQ(run.progress.percent, 100);
    EXPECT_EQ(run.progress.state, hud::kStateDone);
    EXPECT_EQ(run.progress.bytesDone, 610);
    EXPECT_EQ(line.writes, 6);  // start, four blocks, end
}

TEST(InstallProtocol, RefusalsAndSilence) {
    // The writes follow from a limit of three sendings for each packet. NAK at every sending: the
    // start, block 1, then block 2 three times, 5. Silence mid-way: the start and two blocks
    // answered, then block 3 three times, 6. CAN ends the run without a resend: the start and
    // three blocks, 4.
    struct Case {
        const char *name;
        rukht::sim::HexInstallBehaviour behaviour;
        int32_t result;
        int writes;
    } cases[] = {
        {"two NAKs then accepted", {-1, 2, 2, -1}, HUD_OK, 8},
        {"NAK at every sending", {-1, 2, 99, -1}, HUD_NAK_LIMIT, 5},
        {"CAN", {-1, 3, 0, 3}, HUD_REFUSED, 4},
        {"never answers the start", {0, -1, 0, -1}, HUD_TIMEOUT, 3},
        {"falls silent mid-way", {3, -1, 0, -1}, HUD_TIMEOUT, 6},
    };
    for (const Case &c : cases) {
        MemoryLine line;
        line.terminal = rukht::sim::HexInstallTerminal(c.behaviour);
        uint32_t start = rukht::TickCount();
        InstallRun run = Install(line, 300);
        EXPECT_EQ(run.result, c.result) << c.name;
        EXPECT_EQ(line.writes, c.writes) << c.name;
        EXPECT_LT(rukht::TicksSince(start), 5000u) << c.name;
        if (c.result != HUD_OK) {
            EXPECT_EQ(run.progress.state, hud::kStateFailed) << c.name;
        }
    }
}

TEST(InstallProtocol, LostAcknowledgementIsResentNotStoredTwice) {
    MemoryLine line;
    line.dropFirstAnswer = true;  // the start packet's ACK is lost on the way
    InstallRun run = Install(line, 300);
    ASSERT_EQ(run.result, HUD_OK);
    EXPECT_EQ(line.terminal.Record().blockSizes.size(), 4u);
    EXPECT_TRUE(line.terminal.Record().confirmed);
}

namespace {
hud::InstallControl *g_control = nullptr;
MemoryLine *g_line = nullptr;
int g_pumps = 0;
// A pump step takes no arguments, so the test hands it the line and the control through the
// globals, which must be set before Install. The comparison is >= so that a step that misses the
// exact moment of the second block still suspends.
void SuspendAfterTwoBlocks() {
    ++g_pumps;
    if (g_line->terminal.Record().blockSizes.size() >= 2) g_control->suspend = true;
}
}  // namespace

TEST(InstallProtocol, SuspendFromThePumpStopsAndAbortsTheTerminal) {
    MemoryLine line;
    hud::InstallControl control{600, 3, 1, SuspendAfterTwoBlocks, false};
    g_control = &control;
    g_line = &line;
    InstallRun run = Install(line, 600, nullptr, &control);
    EXPECT_EQ(run.result, HUD_SUSPENDED);
    EXPECT_EQ(line.terminal.Record().blockSizes.size(), 2u);
    EXPECT_EQ(line.terminal.Record().abortsSeen, 1);
    EXPECT_FALSE(line.terminal.Record().confirmed);
    EXPECT_GT(g_pumps, 0);
    EXPECT_LT(run.progress.percent, 100);
}

TEST(InstallPacket, ExactBytes) {
    uint8_t packet[hud::kMaxPacket];
    const uint8_t payload[] = {0x41};
    // The length goes low byte first (1, 0) but the CRC high byte first. The CRC covers the five
    // bytes from 'D' to the payload and leaves out the leading 0x02.
    size_t size = hud::BuildPacket('D', 7, payload, 1, packet);
    ASSERT_EQ(size, 8u);
    uint16_t crc = hud::Crc16(packet + 1, 5);
    const uint8_t expected[] = {0x02, 'D', 7, 1, 0, 0x41, static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
    EXPECT_EQ(std::vector<uint8_t>(packet, packet + size), std::vector<uint8_t>(expected, expected + 8));
    // CRC-16/CCITT-FALSE check value
    EXPECT_EQ(hud::Crc16(reinterpret_cast<const uint8_t *>("123456789"), 9), 0x29B1);
    // noise before an answer and a damaged answer are skipped
    const uint8_t bytes[] = {0x55, 0x06, 3, 0x00, 0x06, 4, static_cast<uint8_t>(~4)};
    // An answer is a code, a sequence number and that number's complement. 0x06, 3 would need 0xFC
    // after it, not 0x00, so the search goes on to 0x06, 4, 0xFB. consumed is 7 because it
    // includes the skipped bytes.
    uint8_t code, seq;
    size_t consumed;
    ASSERT_TRUE(hud::FindAnswer(bytes, sizeof bytes, &code, &seq, &consumed));
    EXPECT_EQ(code, hud::kAck);
    EXPECT_EQ(seq, 4);
    EXPECT_EQ(consumed, sizeof bytes);
}
