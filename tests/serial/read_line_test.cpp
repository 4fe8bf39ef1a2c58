// RukReadCom: one line within 500 ms, only the last byte of each read compared with the
// terminator, at most 255 characters kept. The terminal answers a "GO" line from the test with
// the bytes of each case, so the read starts before they arrive.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "RukHTCom.h"
#include "platform/clock.h"
#include "support/serial_faults.h"
#include "support/sim_port.h"

namespace {

using rukht::testing::SerialFaults;
using rukht::testing::SimPort;
using Clock = std::chrono::steady_clock;

struct Read {
    int32_t result;
    std::string out;
    std::chrono::milliseconds took;
};

class ReadLine : public ::testing::Test {
  protected:
    // Starts the terminal with `answer` (script steps run after it has seen "GO").
    void Answer(const std::string &answer) {
        sim_ = std::make_unique<SimPort>("expect GO\n" + answer + "\nignore 100000\n");
        port_ = RukOpenCom(static_cast<int16_t>(sim_->port()), 115200, 0);
        ASSERT_NE(port_, nullptr);
    }
    Read Go(int16_t terminator = 13) {
        EXPECT_NE(RukWriteCom(port_, "GO\r"), 0);
        return ReadNow(terminator);
    }
    Read ReadNow(int16_t terminator = 13) {
        char out[256];
        std::memset(out, 'x', sizeof out);
        auto start = Clock::now();
        int32_t result = RukReadCom(port_, out, terminator);
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        return {result, out, took};
    }
    void TearDown() override {
        if (port_) RukCloseCom(port_);
    }
    std::unique_ptr<SimPort> sim_;
    RukPortHandle port_ = nullptr;
};

TEST_F(ReadLine, WordAndCarriageReturnInOneRead) {
    Answer("raw ACK\\r");
    Read r = Go();
    EXPECT_EQ(r.result, 4);
    EXPECT_EQ(r.out, "ACK\r");
}

TEST_F(ReadLine, LineSplitOverSeveralWrites) {
    Answer("split 40 ^DA0|01,1|2*2D\\r");
    Read r = Go();
    EXPECT_EQ(r.result, 13);
    EXPECT_EQ(r.out, "^DA001,12*2D\r");
}

TEST_F(ReadLine, LongLineKeepsItsFirst255Characters) {
    std::string line(299, 'a');
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('a' + i % 26);
    Answer("raw " + line + "\\r");
    Read r = Go();
    EXPECT_EQ(r.result, 255);
    EXPECT_EQ(r.out, line.substr(0, 255));
    EXPECT_EQ(ReadNow().result, -1);  // the rest was read and dropped
}

TEST_F(ReadLine, TwoLinesInOneReadComeBackAsOne) {
    Answer("raw ACK\\rNAK\\r");
    Read r = Go();
    EXPECT_EQ(r.result, 8);
    EXPECT_EQ(r.out, "ACK\rNAK\r");
}

TEST_F(ReadLine, TerminatorInsideAReadDoesNotEndTheLine) {
    Answer("raw ACK\\rXY\ndelay 100\nraw Z\\r");
    Read r = Go();
    EXPECT_EQ(r.result, 8);
    EXPECT_EQ(r.out, "ACK\rXYZ\r");
}

TEST_F(ReadLine, NoTerminatorWithin500msGivesMinusOneAndNothing) {
    Answer("raw ABC");
    Read r = Go();
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.out, "");
    EXPECT_GE(r.took.count(), 500);
}

TEST_F(ReadLine, TerminatorAfter500msDoesNotCount) {
    Answer("raw ABC\ndelay 800\nraw \\r");
    Read r = Go();
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.out, "");
}

TEST_F(ReadLine, TerminatorZeroEndsAtTheFirstEmptyRead) {
    Answer("raw ABC");
    ASSERT_NE(RukWriteCom(port_, "GO\r"), 0);
    ASSERT_TRUE(sim_->WaitTerminalSent(3));
    Read r = ReadNow(0);
    EXPECT_EQ(r.result, 3);
    EXPECT_EQ(r.out, "ABC");
    r = ReadNow(0);  // nothing waiting: the first read is empty
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_LT(r.took.count(), 400);
}

// The last byte is compared as a signed character widened to 16 bits.
TEST_F(ReadLine, HighTerminatorMatchesOnlyAsSignedValue) {
    Answer("raw A\\xE0\nexpect GO\nraw B\\xE0");
    Read r = Go(0xE0);
    EXPECT_EQ(r.result, -1);
    r = Go(-32);
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.out, "B\xE0");
}

// Waiting polls the device: half a second of silence costs next to no processor time.
TEST_F(ReadLine, WaitingDoesNotSpin) {
    Answer("delay 1");
    struct rusage before, after;
    getrusage(RUSAGE_THREAD, &before);
    Read r = Go();
    getrusage(RUSAGE_THREAD, &after);
    EXPECT_EQ(r.result, -1);
    auto cpuUs = [](const struct rusage &u) {
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
    };
    EXPECT_LT(cpuUs(after) - cpuUs(before), 100000L);
}

// The 500 ms are counted across the wrap-around of the 32-bit tick counter.
TEST_F(ReadLine, TimeLimitHoldsAcrossTickWrapAround) {
    Answer("delay 1");
    rukht::SetTickOffsetForTesting(0u - rukht::TickCount() - 200u);
    Read r = Go();
    rukht::SetTickOffsetForTesting(0);
    EXPECT_EQ(r.result, -1);
    EXPECT_GE(r.took.count(), 500);
    EXPECT_LT(r.took.count(), 5000);
}

// ---- Faults injected under the port -----------------------------------------------------

TEST_F(ReadLine, FailingReadsAreNotAnError) {
    Answer("raw ACK\\r");
    SerialFaults faults;
    faults.plan().failReadFrom = 1;
    faults.plan().failReadCount = 5;
    Read r = Go();
    EXPECT_EQ(r.result, 4);
    EXPECT_EQ(r.out, "ACK\r");
}

TEST_F(ReadLine, ShortReadsEndTheLineAtTheFirstTerminator) {
    Answer("raw ACK\\rNAK\\r");
    SerialFaults faults;
    faults.plan().maxReadBytes = 1;
    Read r = Go();
    EXPECT_EQ(r.result, 4);
    EXPECT_EQ(r.out, "ACK\r");
    r = ReadNow();
    EXPECT_EQ(r.out, "NAK\r");
}

TEST_F(ReadLine, EmptyReadsOnlyDelayTheLine) {
    Answer("raw ACK\\r");
    SerialFaults faults;
    faults.plan().emptyReadFrom = 1;
    faults.plan().emptyReadCount = 20;
    Read r = Go();
    EXPECT_EQ(r.result, 4);
}

TEST_F(ReadLine, CorruptedTerminatorLeavesNoLine) {
    Answer("raw ACK\\r");
    SerialFaults faults;
    faults.plan().corruptByte = 3;
    Read r = Go();
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.out, "");
}

// Every read failing until the limit is a line that is gone (-2), noticed without spinning;
// reads that fail for a while and then find nothing are a plain time-out.
TEST_F(ReadLine, VanishedDeviceIsALostLineNoticedWithoutSpinning) {
    Answer("raw ACK\\r");
    SerialFaults faults;
    faults.plan().vanished = true;
    struct rusage before, after;
    getrusage(RUSAGE_THREAD, &before);
    Read r = ReadNow();
    getrusage(RUSAGE_THREAD, &after);
    EXPECT_EQ(r.result, -2);
    EXPECT_EQ(r.out, "");
    long cpu = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) * 1000000L +
               (after.ru_utime.tv_usec - before.ru_utime.tv_usec) +
               (after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1000000L +
               (after.ru_stime.tv_usec - before.ru_stime.tv_usec);
    EXPECT_LT(cpu, 100000L);
    faults.plan().vanished = false;

    faults.plan().failReadFrom = faults.readCalls() + 1;
    faults.plan().failReadCount = 5;
    EXPECT_EQ(ReadNow().result, -1);
}

// The terminal's end closed: reads fail until the limit, the line is gone, and the port still
// closes.
TEST_F(ReadLine, HungUpPeerIsALostLine) {
    Answer("delay 1");
    sim_->terminal().Stop();
    Read r = ReadNow();
    EXPECT_EQ(r.result, -2);
}

}  // namespace
