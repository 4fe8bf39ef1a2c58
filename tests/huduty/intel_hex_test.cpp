// Intel HEX validation: every kind of damaged record is caught, with its line, before any
// byte could be sent; good files give the exact runs of data.
#include <gtest/gtest.h>

#include <string>

#include "huduty/intel_hex.h"

using hud::HexError;
using hud::HexImage;
using hud::ParseIntelHex;

namespace {

hud::HexParseResult Parse(const std::string &text, HexImage *image) {
    return ParseIntelHex(text.data(), text.size(), image);
}

}  // namespace

TEST(IntelHex, GoodFileGivesRunsAddressesAndStart) {
    // Two records at 0x0100 that join, an extended linear base of 0x0001 0000, a start address.
    std::string text =
        ":0401000001020304F1\r\n"
        ":02010400AABB94\r\n"
        ":020000040001F9\n"
        ":0300100011223387\n"
        ":0400000500010203F1\n"
        "\n"
        ":00000001FF\r\n";
    HexImage image;
    auto result = Parse(text, &image);
    ASSERT_EQ(result.error, HexError::None) << result.line;
    ASSERT_EQ(image.runs.size(), 2u);
    EXPECT_EQ(image.runs[0].address, 0x0100u);
    EXPECT_EQ(image.runs[0].bytes, (std::vector<uint8_t>{1, 2, 3, 4, 0xAA, 0xBB}));
    EXPECT_EQ(image.runs[1].address, 0x10010u);
    EXPECT_EQ(image.runs[1].bytes, (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    EXPECT_EQ(image.dataBytes, 9u);
    EXPECT_EQ(image.startAddress, 0x00010203u);
}

TEST(IntelHex, SegmentBaseMultipliesBySixteen) {
    HexImage image;
    auto result = Parse(":020000021000EC\n:01000000AA55\n:00000001FF\n", &image);
    ASSERT_EQ(result.error, HexError::None);
    EXPECT_EQ(image.runs[0].address, 0x10000u);
}

TEST(IntelHex, EveryDamageIsFoundOnItsLine) {
    struct Case {
        const char *text;
        HexError error;
        int line;
    } cases[] = {
        {"0401000001020304F1\n:00000001FF\n", HexError::StartCode, 1},
        {":0401000001020304F1\n:0401000001020304F2\n:00000001FF\n", HexError::Checksum, 2},
        {":04010000010203G4F1\n:00000001FF\n", HexError::Digits, 1},
        {":0401000001020304F\n:00000001FF\n", HexError::Digits, 1},
        {":0501000001020304F0\n:00000001FF\n", HexError::Length, 1},  // says 5, holds 4
        {":0401000601020304EB\n:00000001FF\n", HexError::Type, 1},
        {":03000004000100F8\n:00000001FF\n", HexError::Length, 1},  // type 04 must hold 2
        {":0100000100FE\n", HexError::Length, 1},                   // EOF must hold nothing
        {":0401000001020304F1\n", HexError::MissingEnd, 2},
        {"", HexError::MissingEnd, 1},
        {":00000001FF\n:0401000001020304F1\n", HexError::AfterEnd, 2},
        {":02000004FFFFFC\n:04FFFE0001020304F5\n:00000001FF\n", HexError::AddressRange, 2},
    };
    for (const Case &c : cases) {
        HexImage image;
        auto result = Parse(c.text, &image);
        EXPECT_EQ(result.error, c.error) << c.text;
        EXPECT_EQ(result.line, c.line) << c.text;
        EXPECT_TRUE(image.runs.empty());
    }
}
