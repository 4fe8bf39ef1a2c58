// The code page 932 tables against the platform's own conversions: every single byte, every
// lead byte with every byte after it, and every UTF-16 unit must come out the same, and whole
// texts (valid, broken, with characters code page 932 lacks) as the platform converts them.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_encoding.h"
#include "xlsbook/code_page.h"
#include "xlsbook/cp932_table.h"

using namespace xlsbook;

namespace {

void ExpectDecodesAsPlatform(const std::string &bytes) {
    std::u16string ours, platform;
    const bool platformOk = rukht::Cp932ToUtf16(bytes, &platform);
    ASSERT_EQ(Cp932ToChars(bytes, &ours), platformOk) << testing::PrintToString(bytes);
    if (platformOk) {
        EXPECT_EQ(ours, platform) << testing::PrintToString(bytes);
    }
}

void ExpectEncodesAsPlatform(const std::u16string &chars) {
    std::string ours, platform;
    const bool platformOk = rukht::Utf16ToCp932(chars, &platform);
    ASSERT_EQ(CharsToCp932(chars, &ours), platformOk) << testing::PrintToString(chars);
    if (platformOk) {
        EXPECT_EQ(ours, platform);
    }
}

}  // namespace

TEST(Cp932Table, EveryCharacterDecodesAsThePlatformDecodesIt) {
    for (unsigned a = 0; a < 256; ++a) {
        ExpectDecodesAsPlatform(std::string(1, static_cast<char>(a)));
        if (!rukht::IsCp932LeadByte(static_cast<unsigned char>(a))) continue;
        for (unsigned b = 0; b < 256; ++b) ExpectDecodesAsPlatform({static_cast<char>(a), static_cast<char>(b)});
    }
}

TEST(Cp932Table, EveryUtf16UnitEncodesAsThePlatformEncodesIt) {
    for (unsigned c = 0; c < 0x10000; ++c) {
        const std::u16string one(1, static_cast<char16_t>(c));
        ExpectEncodesAsPlatform(one);
        std::string platform, lossy;
        // ToCp932Lossy's rule: a character without a form becomes "?", the others stay.
        if (!rukht::Utf16ToCp932(one, &platform)) platform = "?";
        ASSERT_TRUE(CharsToCp932(one, &lossy, true));
        EXPECT_EQ(lossy, platform) << c;
    }
}

TEST(Cp932Table, TextsConvertAsThePlatformConvertsThem) {
    const std::string valid =
        "A\x95\x69\x96\xBC"
        "1-2\x94\xD4 \xB6\xC5\\~";  // "A品名1-2番 ｶﾅ\~"
    for (const std::string &bytes : {valid, std::string(), valid + "\x81", "\x81\x20" + valid, valid + "\x85\x40",
                                     std::string("\xFD\xFE\xFF\x80\xA0", 5)})
        ExpectDecodesAsPlatform(bytes);
    const std::u16string pair = u"\U0001F600";  // past U+FFFF: no form in code page 932
    for (const std::u16string &chars : {std::u16string(u"品名12番ｶﾅ"), std::u16string(u"Blätt汇总"), u"x" + pair,
                                        std::u16string(1, u'\xD800') + u"y"})
        ExpectEncodesAsPlatform(chars);
    EXPECT_EQ(ToCp932Lossy(u"x" + pair + u"品"), "x??\x95\x69");
}
