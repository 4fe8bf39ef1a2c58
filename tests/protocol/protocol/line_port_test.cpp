// Opening and closing the line: the mapping of the communication settings, the open-error
// message, the status values an open sets, and the checksum type it chooses.
#include <string>

#include "line_fixture.h"
#include "protocol/ht_status.h"
#include "sim/frames.h"
#include "sim/script.h"
#include "support/test_clock.h"

namespace {

using rukht::sim::Line;

// For tests that look only at what the open itself does: the terminal sends nothing that could
// change the status.
void Silent(Line &line) { line.Ignore(300); }

TEST_F(LineTest, OpenSetsTheStartingStatusAndPostsNothing) {
    RukHTCancelCom();  // an earlier cancel must not carry over
    // Values the open has to overwrite: result goes from HTE_TIMEOUT to 0 and count from 5 to 0.
    // The posted message is the one thing that has to survive.
    rukht::Status().result = HTE_TIMEOUT;
    rukht::Status().count = 5;
    rukht::PostStatus("before");
    Open(Silent);
    char message[1024];
    // None of the expected values is 7, so a 7 left over would show that the call did not fill
    // that variable.
    int32_t result = 7, count = 7, total = 7;
    EXPECT_EQ(RukHTStatusGet(message, &result, &count, &total), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(total, -1);
    EXPECT_STREQ(message, "before");
}

// comset.port is a bit per port; anything else is COM1. The one mapped port is the one opened.
TEST_F(LineTest, PortChoiceSelectsTheComPort) {
    struct Case {
        int32_t choice;
        int32_t com;
    };
    // Bit n stands for COM n+1: 8 is 1 << 3 and gives COM4, 128 is 1 << 7 and gives COM8. 3 has
    // two bits set and 256 lies past the eighth port, so both fall back to COM1.
    const Case cases[] = {{1, 1}, {2, 2}, {8, 4}, {128, 8}, {3, 1}, {0, 1}, {256, 1}};
    terminal_ = std::make_unique<rukht::sim::Terminal>();
    ASSERT_TRUE(terminal_->Open());
    for (const Case &c : cases) {
        // Each round maps all eight ports again. Opening any port but the expected one meets a
        // path that does not exist and fails, so a wrong choice cannot pass.
        for (int com = 1; com <= 8; ++com)
            RukHTSetPortDevice(com, com == c.com ? terminal_->DevicePath().c_str() : "/nonexistent/tty");
        RukPortHandle port = nullptr;
        EXPECT_EQ(RukHTPortOpen(&port, c.choice, 1, 1, 1), 0) << "choice " << c.choice;
        EXPECT_NE(RukHTPortClose(port), 0) << "choice " << c.choice;
    }
    // TearDown unmaps COM1 only, so the other ports are reset here.
    for (int com = 1; com <= 8; ++com) RukHTSetPortDevice(com, nullptr);
}

TEST_F(LineTest, BaudChoiceTwoIs38400AndEverythingElse115200) {
    struct Case {
        int32_t choice;
        uint32_t rate;
    };
    const Case cases[] = {{1, 115200}, {2, 38400}, {0, 115200}, {4, 115200}};
    terminal_ = std::make_unique<rukht::sim::Terminal>();
    ASSERT_TRUE(terminal_->Open());
    RukHTSetPortDevice(1, terminal_->DevicePath().c_str());
    for (const Case &c : cases) {
        RukPortHandle port = nullptr;
        ASSERT_EQ(RukHTPortOpen(&port, 1, c.choice, 1, 1), 0);
        // Asked while the port is still open, so the rate is the one this open has set.
        EXPECT_EQ(terminal_->CurrentBaudRate(), c.rate) << "choice " << c.choice;
        RukHTPortClose(port);
    }
}

TEST(LineOpen, MissingDevicePostsTheOpenErrorWithTheNumbersGivenToTheSerialOpen) {
    RukHTSetPortDevice(2, "/nonexistent/ttyRUKHT");
    // Starts out non-null, so the check below proves that a failed open clears the handle.
    RukPortHandle port = reinterpret_cast<RukPortHandle>(1);
    EXPECT_EQ(RukHTPortOpen(&port, 2, 2, 2, 2), HTE_OPEN);
    EXPECT_EQ(port, nullptr);
    char message[1024];
    int32_t result = 7;
    EXPECT_EQ(RukHTStatusGet(message, &result, nullptr, nullptr), 1);  // running stays 1
    EXPECT_STREQ(message, "COM2 : 38400 / 1 オープンエラー");
    // The error is in the return value and the message; the status result is still 0.
    EXPECT_EQ(result, 0);
    RukHTSetPortDevice(2, nullptr);
}

TEST(LineOpen, NoPlaceForTheHandleIsAFailureWithoutOpening) { EXPECT_EQ(RukHTPortOpen(nullptr, 1, 1, 1, 1), HTE_FAIL); }

// The terminal's own checker must accept what the library builds after each open, and a failed
// open must leave the type of the last good one.
TEST_F(LineTest, ChecksumChoiceDecidesTheFramesUntilTheNextGoodOpen) {
    terminal_ = std::make_unique<rukht::sim::Terminal>();
    ASSERT_TRUE(terminal_->Open());
    RukHTSetPortDevice(1, terminal_->DevicePath().c_str());
    RukHTSetPortDevice(2, "/nonexistent/ttyRUKHT");
    struct Step {
        int32_t crctype;
        bool failedOpenFirst;
        int expectedType;
    };
    // Choices 0 and 3 follow steps of type 2, so they show that an unknown choice goes back to
    // type 1 and does not keep the earlier type.
    const Step steps[] = {{2, false, 2}, {2, true, 2}, {0, false, 1}, {3, false, 1}, {1, true, 1}};
    std::string expected;
    for (const Step &step : steps) {
        RukPortHandle port = nullptr;
        ASSERT_EQ(RukHTPortOpen(&port, 1, 1, 1, step.crctype), 0);
        if (step.failedOpenFirst) {
            RukPortHandle none = nullptr;
            // The failing open asks for the opposite type. In the second step it asks for 1 while
            // 2 is in force; if that took effect, the frame would end in 2D and not in 8B.
            ASSERT_EQ(RukHTPortOpen(&none, 2, 1, 1, step.expectedType == 1 ? 2 : 1), HTE_OPEN);
        }
        ASSERT_NE(RukHTPutTextData(port, "A001,12", 'D'), 0);
        // The transcript runs on across all the opens, so the five frames of 13 bytes are
        // collected and compared as one string of 65.
        expected += rukht::sim::BuildFrame('D', "A001,12", step.expectedType);
        RukHTPortClose(port);
    }
    RukHTSetPortDevice(2, nullptr);
    std::string sent;
    // The terminal may take the last bytes after the port is closed, so this polls for about 20
    // seconds at least. If bytes are still missing then, the comparison below fails.
    for (int i = 0; i < 10000 && sent.size() < expected.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sent = terminal_->transcript().BytesFrom(rukht::sim::Side::Host);
    }
    EXPECT_EQ(sent, expected);
}

TEST_F(LineTest, ClearDiscardsWhatArrivedAndCloseClosesThePort) {
    Open([](Line &line) {
        line.SendLine("ACK");
        line.Ignore(1000);
    });
    // "ACK" and its CR must have been sent before the clear; otherwise they could arrive after it
    // and the read below would find them.
    ASSERT_TRUE(TerminalSent(4));
    EXPECT_EQ(RukHTPortClear(port_), 0);
    char buffer[256];
    EXPECT_EQ(RukHTGetRawData(port_, buffer), HTE_TIMEOUT);
    EXPECT_NE(RukHTPortClose(port_), 0);
    // The handle is closed already, and TearDown closes whatever is left in port_.
    port_ = nullptr;
    EXPECT_EQ(RukHTStatusGet(nullptr, nullptr, nullptr, nullptr), 1);  // closing leaves running
    // Both give 0 for a null port, but the meaning differs: closing a good port gives non-zero,
    // while clearing a good port gives 0 as well.
    EXPECT_EQ(RukHTPortClose(nullptr), 0);
    EXPECT_EQ(RukHTPortClear(nullptr), 0);
}

}  // namespace

namespace {

// comset.mode 2 goes through the RE-705 adapter: it is set to the line's rate, and the frames
// then reach the terminal behind it.
TEST(LineOpenAdapter, ModeTwoSetsTheAdapterToTheChosenRate) {
    rukht::sim::TerminalOptions options;
    options.adapter.present = true;
    // Differs from the 38400 of baud choice 2, so the rate checked below can only be right if the
    // open changed it.
    options.adapter.baudRate = 9600;
    rukht::sim::Terminal terminal(options);
    ASSERT_TRUE(terminal.Open());
    RukHTSetPortDevice(1, terminal.DevicePath().c_str());
    RukPortHandle port = nullptr;
    ASSERT_EQ(RukHTPortOpen(&port, 1, 2, 2, 1), 0);
    EXPECT_EQ(terminal.AdapterBaudRate(), 38400u);
    EXPECT_EQ(terminal.CurrentBaudRate(), 38400u);
    // Started only after the open, so that the first line the script expects is the frame sent
    // below.
    ASSERT_TRUE(terminal.Start(rukht::sim::ScriptScenario("expect-frame D A001,12\nsend ACK\n")));
    EXPECT_EQ(RukHTPutTextData_Wait(port, "A001,12", 'D', nullptr, 6, 1, HTR_ACK), HTR_ACK);
    EXPECT_TRUE(terminal.WaitDone(20000));
    EXPECT_EQ(terminal.Failure(), "");
    RukHTPortClose(port);
    RukHTSetPortDevice(1, nullptr);
}

TEST(LineOpenAdapter, ModeTwoWithoutAnAdapterFailsWithModeOneInTheMessage) {
    rukht::sim::Terminal terminal;  // cabled directly: no probe is ever answered
    ASSERT_TRUE(terminal.Open());
    rukht::testing::TestClock clock;
    RukHTSetPortDevice(3, terminal.DevicePath().c_str());
    RukPortHandle port = nullptr;
    // Port choice 4 is 1 << 2, hence COM3. The device itself exists here, yet the missing adapter
    // gives the same HTE_OPEN and null handle as a missing device.
    EXPECT_EQ(RukHTPortOpen(&port, 4, 1, 2, 1), HTE_OPEN);
    EXPECT_EQ(port, nullptr);
    char message[1024];
    RukHTStatusGet(message, nullptr, nullptr, nullptr);
    EXPECT_STREQ(message, "COM3 : 115200 / 1 オープンエラー");
    RukHTSetPortDevice(3, nullptr);
}

}  // namespace
