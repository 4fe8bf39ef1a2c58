// Sending and receiving single lines over the pseudo-terminal: exact bytes on the line under
// both checksum types as the terminal's own checker reads them, and every receive result.
#include <string>

#include "line_fixture.h"
#include "protocol/ht_status.h"
#include "sim/frames.h"
#include "support/test_clock.h"

namespace {

using rukht::sim::Line;
// The terminal reads two lines and checks them as a raw line and a frame of its own type.
void ExpectRawLineAndFrame(Line &line) {
    std::string raw, frame;
    if (!line.ReadLine(&raw) || raw != "VOL") return line.Fail("raw line: " + raw);
    if (!line.ReadLine(&frame)) return line.Fail("no frame");
    char command = 0;
    std::string text;
    if (rukht::sim::ReadFrame(frame, line.checksumType(), &command, &text) != rukht::sim::FrameCheck::Valid ||
        command != 'D' || text != "A001,12")
        line.Fail("frame: " + frame);
}

TEST_F(LineTest, PutRawAndTextDataUnderBothChecksumTypes) {
    for (int type = 1; type <= 2; ++type) {
        SCOPED_TRACE(type);
        Open(ExpectRawLineAndFrame, type, type);
        EXPECT_NE(RukHTPutRawData(port_, "VOL"), 0);
        EXPECT_NE(RukHTPutTextData(port_, "A001,12", 0x144), 0);  // low byte 'D'
        Finish();
        EXPECT_EQ(HostBytes(), "VOL\r" + rukht::sim::BuildFrame('D', "A001,12", type));
        TearDown();
    }
}

TEST_F(LineTest, FrameWithCommandZeroGoesOutWhole) {
    Open([](Line &line) { line.Ignore(400); });
    EXPECT_NE(RukHTPutTextData(port_, "A", 0), 0);
    Finish();
    EXPECT_EQ(HostBytes(), rukht::sim::BuildFrame('\0', "A", 1));
    EXPECT_EQ(HostBytes().size(), 7u);
}

TEST_F(LineTest, TooLongTextIsNotSentAtAll) {
    Open([](Line &line) { line.Ignore(400); });
    EXPECT_EQ(RukHTPutTextData(port_, std::string(262, 'x').c_str(), 'D'), 0);
    EXPECT_EQ(RukHTPutRawData(port_, std::string(259, 'x').c_str()), 0);
    EXPECT_NE(RukHTPutRawData(port_, std::string(258, 'x').c_str()), 0);
    Finish();
    EXPECT_EQ(HostBytes(), std::string(258, 'x') + "\r");
}

TEST_F(LineTest, GetRawDataDropsTheCrAndCutsLongLines) {
    Open([](Line &line) {
        line.SendLine("hello");
        if (!line.WaitHostTookAll(10000)) return line.Fail("hello not read");
        line.SendLine(std::string(300, 'z'));
    });
    char buffer[256];
    ASSERT_EQ(RukHTGetRawData(port_, buffer), 0);
    EXPECT_STREQ(buffer, "hello");
    ASSERT_EQ(RukHTGetRawData(port_, buffer), 0);
    EXPECT_EQ(std::string(buffer), std::string(254, 'z'));
    Finish();
    EXPECT_EQ(RukHTGetRawData(port_, buffer), HTE_TIMEOUT);
    EXPECT_STREQ(buffer, "");
}

TEST(LineNoPort, ReceivesFailAndSendsWriteNothing) {
    char buffer[256] = "x";
    EXPECT_EQ(RukHTGetRawData(nullptr, buffer), HTE_FAIL);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(RukHTGetRawData(nullptr, nullptr), HTE_FAIL);
    rukht::Status().running.store(1);
    EXPECT_EQ(RukHTGetTextData(nullptr, buffer, 'D', 3), HTE_FAIL);
    EXPECT_EQ(RukHTPutRawData(nullptr, "ACK"), 0);
    EXPECT_EQ(RukHTPutTextData(nullptr, "A", 'D'), 0);
}

// The terminal sends these one after another; each receive with command 'D' gives the result.
TEST_F(LineTest, GetTextDataClassifiesWhatTheTerminalSends) {
    // Each line goes out once the host has read the one before, so that no read joins two.
    Open([](Line &line) {
        auto apart = [&line](bool sent) { return line.WaitHostTookAll(10000) && sent; };
        apart(line.SendFrame('D', "A001,12"));
        apart(line.SendBadChecksumFrame('D', "A001,12"));
        apart(line.SendFrame('E', "A001,12"));
        apart(line.SendLine("ACK"));
        apart(line.SendLine("ack"));
        apart(line.SendLine("^DA0"));  // four characters
        line.Send("^DA00");            // a frame split over three writes, well within one 500 ms read
        line.Pause(30);
        line.Send("1,12*");
        line.Pause(30);
        apart(line.Send(rukht::sim::BuildFrame('D', "A001,12", 1).substr(10)));
        apart(line.Send("\x81\x40\r"));  // garbage
        apart(line.SendLine("END"));
    });
    struct Expect {
        int32_t result;
        const char *text;
    };
    const Expect expected[] = {{HTR_DATA, "A001,12"}, {HTE_CRC, nullptr},    {HTE_FORMAT, nullptr},
                               {HTR_ACK, nullptr},    {HTE_FORMAT, nullptr}, {HTE_FORMAT, nullptr},
                               {HTR_DATA, "A001,12"}, {HTE_FORMAT, nullptr}, {HTR_END, nullptr}};
    for (const Expect &e : expected) {
        char dest[256] = "untouched";
        EXPECT_EQ(RukHTGetTextData(port_, dest, 'D', 4), e.result) << e.result;
        EXPECT_STREQ(dest, e.text ? e.text : "untouched");
    }
    Finish();
}

TEST_F(LineTest, GetTextDataWithCommandZeroDeliversTheLineUnchecked) {
    Open([](Line &line) {
        line.SendBadChecksumFrame('D', "x");
        if (!line.WaitHostTookAll(10000)) return line.Fail("frame not read");
        line.SendLine("VOL");
    });
    char dest[256];
    EXPECT_EQ(RukHTGetTextData(port_, dest, 0, 4), HTR_DATA);
    EXPECT_EQ(dest[0], '^');
    EXPECT_EQ(RukHTGetTextData(port_, nullptr, 0, 4), HTE_FORMAT);  // no destination: words only
    Finish();
}

TEST_F(LineTest, GetTextDataTimesOutAfterItsTriesAndZeroTriesReadsNothing) {
    Open([](Line &line) { line.Ignore(2500); });
    rukht::testing::TestClock clock;
    char dest[256];
    uint32_t start = clock.Now();
    EXPECT_EQ(RukHTGetTextData(port_, dest, 'D', 2), HTE_TIMEOUT);
    EXPECT_GE(clock.Now() - start, 1000u);  // two tries of 500 ms
    EXPECT_LT(clock.Now() - start, 1500u);
    RukHTCancelCom();  // tries 0 does not even look at running
    start = clock.Now();
    EXPECT_EQ(RukHTGetTextData(port_, dest, 'D', 0), HTE_TIMEOUT);
    EXPECT_EQ(RukHTGetTextData(port_, dest, 'D', -3), HTE_TIMEOUT);
    EXPECT_LT(clock.Now() - start, 200u);
    FinishNow();
}

TEST_F(LineTest, GetTextDataAfterCancelReturnsAtOnceWithoutMessage) {
    Open([](Line &line) { line.SendLine("ACK"); });
    Finish();
    rukht::PostStatus("");
    RukHTCancelCom();
    EXPECT_EQ(RukHTGetTextData(port_, nullptr, 0, 5), HTE_CANCEL);
    EXPECT_EQ(StatusMessage(), "");
    char buffer[256];
    EXPECT_EQ(RukHTGetRawData(port_, buffer), 0);  // the raw read ignores running
    EXPECT_STREQ(buffer, "ACK");
}

}  // namespace
