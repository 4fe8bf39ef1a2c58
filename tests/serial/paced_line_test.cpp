// Lines on a paced wire (the terminal hands each piece of about a millisecond to the port once
// the wire has carried it, as a receiving port does): once a few replies to the host's writes
// have been seen, a read sleeps through most of the next one instead of waking for every piece,
// still sees its last piece arrive, and gets every line whole, also one shorter than those
// before it.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "support/sim_port.h"

namespace {

using rukht::testing::SimPort;
using Clock = std::chrono::steady_clock;

constexpr int kLongLines = 24;

std::string LongLine(int n) {
    std::string line = "^" + std::to_string(n % 10) + "R" + std::to_string(n) + ",";
    while (line.size() < 65) line += static_cast<char>('A' + line.size() % 26);
    return line + "\r";
}

// Answers each "ACK" of the host with the next long line, then one "CAN".
void Replies(rukht::sim::Line &line) {
    for (int n = 1; n <= kLongLines + 1; ++n) {
        std::string word;
        if (!line.ReadLine(&word, 5000) || word != "ACK") return line.Fail("expected ACK, got " + word);
        line.Send(n <= kLongLines ? LongLine(n) : "CAN\r");
    }
    line.Ignore(200);
}

long VoluntarySwitches() {
    struct rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

TEST(PacedLine, ARunOfLikeRepliesIsSleptThroughNotWokenForEveryPiece) {
    rukht::sim::TerminalOptions options;
    options.wireBaudRate = 115200;
    SimPort sim(rukht::sim::Scenario(Replies), options);
    RukPortHandle port = RukOpenCom(static_cast<int16_t>(sim.port()), 115200, 0);
    ASSERT_NE(port, nullptr);
    std::vector<long> switches;
    char out[256];
    for (int n = 1; n <= kLongLines; ++n) {
        ASSERT_EQ(RukWriteCom(port, "ACK\r"), 1);
        const long before = VoluntarySwitches();
        ASSERT_EQ(RukReadCom(port, out, 13), 66) << "line " << n;
        switches.push_back(VoluntarySwitches() - before);
        EXPECT_EQ(std::string(out), LongLine(n));
    }
    // A short reply after the long ones: whole, and not held back past the long lines' time.
    ASSERT_EQ(RukWriteCom(port, "ACK\r"), 1);
    const auto start = Clock::now();
    EXPECT_EQ(RukReadCom(port, out, 13), 4);
    EXPECT_EQ(std::string(out), "CAN\r");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
    RukCloseCom(port);
    EXPECT_TRUE(sim.WaitDone()) << sim.Report();

    // A 66-byte line comes in 6 pieces. Reads that wake for each take 6 wake-ups or more;
    // sleeping through the first pieces leaves the sleep and the last piece or two.
    long last = 0;
    for (int i = kLongLines - 8; i < kLongLines; ++i) last += switches[static_cast<size_t>(i)];
    EXPECT_LE(last, 8 * 3) << "wake-ups of the last 8 reads";
}

}  // namespace
