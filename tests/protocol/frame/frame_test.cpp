// Frames, checksums and the receive classification, compared byte for byte with the worked
// example of the line format under both checksum types.
#include <gtest/gtest.h>

#include <string>

#include "RukHTCom.h"
#include "protocol/frame.h"

namespace {

using rukht::BuildFrame;
using rukht::CheckFrame;
using rukht::ClassifyLine;

// Every test states the checksum type it needs and leaves type 1 behind.
class Frame : public ::testing::Test {
  protected:
    void TearDown() override { rukht::SetChecksumType(1); }
    static std::string Built(int32_t command, const char *text) {
        char out[rukht::kFrameBufferSize];
        int n = BuildFrame(command, text, out);
        EXPECT_EQ(n, static_cast<int>(std::string(out).size()));
        return out;
    }
};

std::string Checksum(const std::string &bytes) {
    char digits[3];
    rukht::FrameChecksum(bytes.data(), static_cast<int>(bytes.size()), digits);
    return digits;
}

TEST_F(Frame, ChecksumIsTheByteSumModulo256InUpperCaseHex) {
    EXPECT_EQ(Checksum("^DA001,12*"), "2D");
    EXPECT_EQ(Checksum("A001,12*"), "8B");
    EXPECT_EQ(Checksum(""), "00");
    EXPECT_EQ(Checksum("\xff\xff"), "FE");  // bytes count unsigned
    char digits[3];
    rukht::FrameChecksum("abc", -1, digits);
    EXPECT_STREQ(digits, "00");
}

TEST_F(Frame, WorkedExampleBuildsTheExactBytesUnderBothTypes) {
    rukht::SetChecksumType(1);
    EXPECT_EQ(Built('D', "A001,12"), "\x5E\x44\x41\x30\x30\x31\x2C\x31\x32\x2A\x32\x44\x0D");
    rukht::SetChecksumType(2);
    EXPECT_EQ(Built('D', "A001,12"), "\x5E\x44\x41\x30\x30\x31\x2C\x31\x32\x2A\x38\x42\x0D");
}

TEST_F(Frame, EmptyTextFrameIsSixBytes) {
    rukht::SetChecksumType(1);
    EXPECT_EQ(Built('D', ""), "^D*CC\r");
    rukht::SetChecksumType(2);
    EXPECT_EQ(Built('D', ""), "^D*2A\r");
    EXPECT_EQ(Built('D', nullptr), "^D*2A\r");
}

TEST_F(Frame, CommandTakesTheLowByteOnly) {
    rukht::SetChecksumType(1);
    EXPECT_EQ(Built(0x144, "A001,12"), Built('D', "A001,12"));
}

TEST_F(Frame, TextUpToTheBufferIsBuiltLongerIsRefused) {
    std::string longest(rukht::kMaxFrameText, 'x');
    char out[rukht::kFrameBufferSize];
    EXPECT_EQ(BuildFrame('D', longest.c_str(), out), rukht::kMaxFrameText + 6);
    std::string tooLong(rukht::kMaxFrameText + 1, 'x');
    EXPECT_EQ(BuildFrame('D', tooLong.c_str(), out), -1);
    EXPECT_STREQ(out, "");
}

TEST_F(Frame, RawLineIsTheTextAndCr) {
    char out[rukht::kRawLineBufferSize];
    EXPECT_EQ(rukht::BuildRawLine("VOL", out), 4);
    EXPECT_STREQ(out, "VOL\r");
    std::string longest(rukht::kMaxRawLineText, 'y');
    EXPECT_EQ(rukht::BuildRawLine(longest.c_str(), out), rukht::kMaxRawLineText + 1);
    EXPECT_EQ(rukht::BuildRawLine((longest + "y").c_str(), out), -1);
}

struct CheckCase {
    int type;
    const char *line;
    int32_t command;
    int32_t result;
};

TEST_F(Frame, CheckFrameCases) {
    const CheckCase cases[] = {
        {1, "^DA001,12*2D", 'D', 0},
        {2, "^DA001,12*8B", 'D', 0},
        {1, "^DA001,12*8B", 'D', HTE_CRC},     // type 2 frame checked as type 1
        {2, "^DA001,12*2D", 'D', HTE_CRC},     // and the other way round
        {1, "^DA001,12*2d", 'D', HTE_CRC},     // lower-case digits do not match
        {1, "^DA001,12*2D", 'E', HTE_FORMAT},  // wrong command character
        {1, "^D*CC", 'D', 0},                  // shortest frame
        {1, "^D*C", 'D', HTE_FORMAT},          // four characters
        {1, "xDA001,12*2D", 'D', HTE_FORMAT},  // no start mark
        {1, "^DA001,12+2D", 'D', HTE_FORMAT},  // no end mark
        {1, "^D^*A*7D", 'D', HTE_CRC},         // marks inside the text: only positions matter
        {1, "^D^*A*95", 'D', 0},
        {1, "", 'D', HTE_FORMAT},
    };
    for (const CheckCase &c : cases) {
        rukht::SetChecksumType(c.type);
        EXPECT_EQ(CheckFrame(c.line, c.command), c.result) << c.line << " type " << c.type;
    }
}

TEST_F(Frame, ChecksumTypeTwoOnlyForChoiceTwo) {
    EXPECT_EQ(rukht::ChecksumType(), 1);  // before any open (every test leaves type 1 behind)
    const int32_t choices[] = {0, 1, 3, -1, 0x7fffffff};
    for (int32_t choice : choices) {
        rukht::SetChecksumType(choice);
        EXPECT_EQ(rukht::ChecksumType(), 1) << choice;
    }
    rukht::SetChecksumType(2);
    EXPECT_EQ(rukht::ChecksumType(), 2);
}

struct ClassifyCase {
    const char *line;
    bool withDest;
    int32_t command;
    int32_t result;
    const char *delivered;  // null: dest left untouched
};

TEST_F(Frame, ReceiveClassificationCases) {
    rukht::SetChecksumType(1);
    const ClassifyCase cases[] = {
        {"ACK", true, 'D', HTR_ACK, nullptr},  // a word is a word even where a frame is expected
        {"ACK", false, 'D', HTR_ACK, nullptr},
        {"END", true, 0, HTR_END, nullptr},
        {"NAK", false, 0, HTR_NAK, nullptr},
        {"CAN", false, 0, HTR_CAN, nullptr},
        {"BEL", false, 0, HTR_BEL, nullptr},
        {"FUL", false, 0, HTR_FUL, nullptr},
        {"ENQ", false, 0, HTR_ENQ, nullptr},
        {"ack", true, 0, HTR_DATA, "ack"},  // words are case-sensitive
        {"ACK ", false, 0, HTE_FORMAT, nullptr},
        {"VOL", false, 0, HTE_FORMAT, nullptr},             // not a word on receiving
        {"^DA001,12*2D", false, 'D', HTE_FORMAT, nullptr},  // no destination: words only
        {"^DA001,12*2D", true, 'D', HTR_DATA, "A001,12"},
        {"^DA001,12*2D", true, 'E', HTE_FORMAT, nullptr},
        {"^DA001,12*2E", true, 'D', HTE_CRC, nullptr},
        {"^DA001,12*2D", true, 0, HTR_DATA, "^DA001,12*2D"},      // command 0: line unchanged
        {"^DA001,12*2D", true, 0x100, HTR_DATA, "^DA001,12*2D"},  // low byte 0
        {"^D*CC", true, 'D', HTR_DATA, ""},
        {"^DACK*9B", true, 'D', HTR_DATA, "ACK"},  // a frame whose text is a word
        {"ABCD", true, 'D', HTE_FORMAT, nullptr},
    };
    for (const ClassifyCase &c : cases) {
        char dest[256] = "untouched";
        EXPECT_EQ(ClassifyLine(c.line, c.withDest ? dest : nullptr, c.command), c.result) << c.line;
        EXPECT_STREQ(dest, c.delivered ? c.delivered : "untouched") << c.line;
    }
}

TEST_F(Frame, BuiltFramesPassTheirOwnCheckUnderBothTypes) {
    const char *texts[] = {"", "A001,12", "品名,数量", "^*^*", "\x81\x40\xfc\xfc"};
    for (int type = 1; type <= 2; ++type) {
        rukht::SetChecksumType(type);
        for (const char *text : texts) {
            std::string frame = Built('U', text);
            frame.pop_back();  // the CR
            char dest[256];
            ASSERT_EQ(ClassifyLine(frame.c_str(), dest, 'U'), HTR_DATA) << text;
            EXPECT_STREQ(dest, text);
        }
    }
}

}  // namespace
