// The composite operations against the simulated terminal: how often a line is sent for each
// repeats value, how many "NAK" lines a receive with retries sends, and cancelling a wait,
// from another thread or from inside the message pump.
#include <chrono>
#include <string>
#include <vector>

#include "line_fixture.h"
#include "platform/message_pump.h"
#include "protocol/ht_status.h"
#include "sim/frames.h"
#include "support/test_clock.h"

namespace {

using rukht::sim::Line;
using Clock = std::chrono::steady_clock;

const std::string kAborted = "ユーザーによる中断";

// Answers each line from the host with the next word, until the host stays quiet for 1.5 s;
// the tests count the host's lines.
rukht::sim::Scenario Answering(std::vector<std::string> answers) {
    return [answers](Line &line) {
        for (const std::string &answer : answers) {
            std::string received;
            if (!line.ReadLine(&received, 1500)) return;
            line.SendLine(answer);
        }
        line.Ignore(1000);
    };
}

TEST_F(LineTest, UnlimitedRepeatsResendUntilAnAnswerInTheMask) {
    Open(Answering({"NAK", "BEL", "CAN", "ACK"}));
    EXPECT_EQ(RukHTPutRawData_Wait(port_, "TITLE", 0, nullptr, 3, 0, HTR_ACK), HTR_ACK);
    FinishNow();
    EXPECT_EQ(HostLines(), std::vector<std::string>(4, "TITLE"));
}

TEST_F(LineTest, RepeatsLimitTheSendingsAndTheLastResultIsReturned) {
    Open(Answering(std::vector<std::string>(25, "NAK")));
    EXPECT_EQ(RukHTPutRawData_Wait(port_, "REC", 0, nullptr, 3, 20, HTR_ACK | HTR_BEL), HTR_NAK);
    FinishNow();
    EXPECT_EQ(CountLines(HostLines(), "REC"), 20);
}

TEST_F(LineTest, RepeatsAgainstSilenceTimeOutAfterEachSending) {
    Open([](Line &line) { line.Ignore(2500); });
    rukht::testing::TestClock clock;
    const uint32_t start = clock.Now();
    EXPECT_EQ(RukHTPutRawData_Wait(port_, "REC", 0, nullptr, 1, 3, HTR_ACK), HTE_TIMEOUT);
    EXPECT_GE(clock.Now() - start, 1500u);  // each of the three sendings waited out its try
    FinishNow();
    EXPECT_EQ(CountLines(HostLines(), "REC"), 3);
}

TEST_F(LineTest, AnswerSentBeforeTheSendingIsClearedAway) {
    Open([](Line &line) {
        line.SendLine("NAK");  // stale: arrives before the host sends
        std::string received;
        if (!line.ReadLine(&received, 5000)) return line.Fail("no line");
        line.SendLine("ACK");
    });
    ASSERT_TRUE(TerminalSent(4));
    EXPECT_EQ(RukHTPutRawData_Wait(port_, "X", 0, nullptr, 3, 1, HTR_ACK), HTR_ACK);
    Finish();
}

// The frame sent and the answer expected share the command character; both under each type.
TEST_F(LineTest, PutTextDataWaitDeliversTheAnsweringFrame) {
    for (int type = 1; type <= 2; ++type) {
        SCOPED_TRACE(type);
        Open(
            [](Line &line) {
                std::string frame, text;
                char command = 0;
                if (!line.ReadLine(&frame, 5000)) return line.Fail("no frame");
                if (rukht::sim::ReadFrame(frame, line.checksumType(), &command, &text) !=
                        rukht::sim::FrameCheck::Valid ||
                    command != 'P' || text != "品番,10")
                    return line.Fail("bad frame " + frame);
                line.SendFrame('Q', "wrong command");
                if (!line.ReadLine(&frame, 5000)) return line.Fail("no resend");
                line.SendFrame('P', "受付");
            },
            type, type);
        char dest[256] = "";
        EXPECT_EQ(RukHTPutTextData_Wait(port_, "品番,10", 'P', dest, 3, 5, HTR_DATA), HTR_DATA);
        EXPECT_STREQ(dest, "受付");
        Finish();
        TearDown();
    }
}

// A receive with retries N: at most N receives and N-1 "NAK"; the terminal resends a bad frame
// on every "NAK" until none comes for a second.
void BadFramesWhileNaked(Line &line) {
    for (int i = 0; i < 30; ++i) {
        line.SendBadChecksumFrame('D', "A001");
        std::string received;
        if (!line.ReadLine(&received, 1000)) return;
        if (received != "NAK") return line.Fail("not NAK: " + received);
    }
}

TEST_F(LineTest, RetriesTwentySendNineteenNaks) {
    Open(BadFramesWhileNaked);
    char dest[256];
    EXPECT_EQ(RukHTGetTextData_Retry(port_, dest, 'D', 3, 20, HTR_DATA), HTE_CRC);
    FinishNow();
    EXPECT_EQ(HostLines(), std::vector<std::string>(19, "NAK"));
}

TEST_F(LineTest, RetriesOneReceivesOnceAndNeverNaks) {
    Open(BadFramesWhileNaked);
    char dest[256];
    EXPECT_EQ(RukHTGetTextData_Retry(port_, dest, 'D', 3, 1, HTR_DATA), HTE_CRC);
    FinishNow();
    EXPECT_TRUE(HostLines().empty());
}

TEST_F(LineTest, RetriesZeroReceiveUntilTheMaskWithoutNak) {
    Open([](Line &line) {
        // Each line only once the host has read the one before, so that no read joins two.
        for (int i = 0; i < 3; ++i) {
            line.SendBadChecksumFrame('D', "A001");
            if (!line.WaitHostTookAll(10000)) return line.Fail("frame not read");
        }
        line.SendLine("NAK");  // outside the mask as well
        if (!line.WaitHostTookAll(10000)) return line.Fail("NAK not read");
        line.SendFrame('D', "A001");
        line.Ignore(700);
    });
    char dest[256];
    EXPECT_EQ(RukHTGetTextData_Retry(port_, dest, 'D', 3, 0, HTR_DATA), HTR_DATA);
    EXPECT_STREQ(dest, "A001");
    FinishNow();
    EXPECT_TRUE(HostLines().empty());
}

TEST_F(LineTest, ATimeOutIsFollowedByNakToo) {
    Open([](Line &line) {
        std::string received;
        if (!line.ReadLine(&received, 5000) || received != "NAK") return line.Fail("no NAK");
        line.SendFrame('D', "late");
        line.Ignore(500);
    });
    char dest[256];
    EXPECT_EQ(RukHTGetTextData_Retry(port_, dest, 'D', 1, 3, HTR_DATA), HTR_DATA);
    EXPECT_STREQ(dest, "late");
    FinishNow();
    EXPECT_EQ(HostLines(), std::vector<std::string>{"NAK"});
}

// A host without a message loop cancels from another thread; the wait ends at its next try.
TEST_F(LineTest, CancelFromAnotherThreadEndsASendAndWait) {
    Open([](Line &line) { line.Ignore(3000); });
    Later cancel(400, RukHTCancelCom);
    int32_t result = RukHTPutRawData_Wait(port_, "VOL", 0, nullptr, 10, 0, HTR_DATA);
    Clock::time_point ended = Clock::now();
    EXPECT_EQ(result, HTE_CANCEL);
    // Noticed at the next of its ten read tries, not after all of them (5 s).
    EXPECT_LT(std::chrono::duration<double>(ended - cancel.RanAt()).count(), 2.0);
    EXPECT_EQ(StatusMessage(), kAborted);
}

TEST_F(LineTest, CancelFromAnotherThreadEndsAReceiveWithRetries) {
    Open([](Line &line) { line.Ignore(3000); });
    int32_t result;
    {
        Later cancel(700, RukHTCancelCom);
        result = RukHTGetTextData_Retry(port_, nullptr, 0, 1, 0, HTR_ACK);
    }
    EXPECT_EQ(result, HTE_CANCEL);
    EXPECT_EQ(StatusMessage(), kAborted);
}

int g_pumpSteps = 0;
void CancelOnThirdPump() {
    if (++g_pumpSteps == 3) RukHTCancelCom();
}

// The dialog's way: its abort button runs inside the pump that the waits call. The third pump
// is the one inside the first read try. With tries left, the next try notices the cancel inside
// the receive, which posts the abort message; with that try the last, the pump before the
// resend notices it, and that way out posts nothing.
TEST_F(LineTest, CancelFromInsideTheMessagePump) {
    const struct {
        int16_t tries;
        std::string message;
    } cases[] = {{10, kAborted}, {1, "before"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tries);
        Open([](Line &line) { line.Ignore(800); });
        rukht::testing::TestClock clock;
        rukht::PostStatus("before");
        g_pumpSteps = 0;
        rukht::SetMessagePump(CancelOnThirdPump);
        int32_t result = RukHTPutTextData_Wait(port_, "A", 'D', nullptr, c.tries, 0, HTR_ACK);
        rukht::SetMessagePump(nullptr);
        EXPECT_EQ(result, HTE_CANCEL);
        EXPECT_GE(g_pumpSteps, 4);  // the cancel was noticed after the pump that made it
        EXPECT_EQ(StatusMessage(), c.message);
        FinishNow();
        EXPECT_EQ(HostLines().size(), 1u);
        TearDown();
    }
}

TEST_F(LineTest, AfterCancelSendAndWaitWritesNothingAndPostsNothing) {
    Open([](Line &line) { line.Ignore(600); });
    rukht::PostStatus("");
    RukHTCancelCom();
    EXPECT_EQ(RukHTPutTextData_Wait(port_, "A", 'D', nullptr, 3, 0, HTR_ACK), HTE_CANCEL);
    EXPECT_EQ(RukHTPutRawData_Wait(port_, "A", 0, nullptr, 3, 0, HTR_ACK), HTE_CANCEL);
    FinishNow();
    EXPECT_EQ(HostBytes(), "");
    EXPECT_EQ(StatusMessage(), "");
}

// With no port nothing can ever answer: unlimited loops end at once instead of spinning.
TEST(LineWaitsNoPort, UnlimitedLoopsEndWithFail) {
    rukht::Status().running.store(1);
    EXPECT_EQ(RukHTPutRawData_Wait(nullptr, "A", 0, nullptr, 3, 0, HTR_ACK), HTE_FAIL);
    EXPECT_EQ(RukHTPutTextData_Wait(nullptr, "A", 'D', nullptr, 3, 0, HTR_ACK), HTE_FAIL);
    EXPECT_EQ(RukHTGetTextData_Retry(nullptr, nullptr, 0, 3, 0, HTR_ACK), HTE_FAIL);
}

TEST_F(LineTest, TooLongTextForAWaitFailsWithoutSending) {
    Open([](Line &line) { line.Ignore(400); });
    EXPECT_EQ(RukHTPutTextData_Wait(port_, std::string(262, 'x').c_str(), 'D', nullptr, 3, 0, HTR_ACK), HTE_FAIL);
    EXPECT_EQ(RukHTPutRawData_Wait(port_, std::string(259, 'x').c_str(), 0, nullptr, 3, 0, HTR_ACK), HTE_FAIL);
    Finish();
    EXPECT_EQ(HostBytes(), "");
}

}  // namespace
