// Texts in the Windows code pages of Excel 95 workbooks, both ways: Latin, Cyrillic, Greek,
// Apple Roman and 932 itself; a character a code page lacks, and a code page of no byte texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_encoding.h"

TEST(CodePages, TextsBothWaysAndWhatACodePageCannotHold) {
    const struct {
        unsigned codePage;
        std::string bytes;
        std::u16string chars;
    } cases[] = {
        {1252,
         "Gr\xfc\xdf"
         "e \x80"
         "5",
         u"Gr\u00fc\u00dfe \u20ac5"},
        {1251, "\xcf\xf0\xe8\xe2\xe5\xf2", u"\u041f\u0440\u0438\u0432\u0435\u0442"},
        {1253, "\xe1\xe2\xe3", u"\u03b1\u03b2\u03b3"},
        {10000, "Caf\x8e", u"Caf\u00e9"},
        {932, "\x93\xfa\x96\x7b", u"\u65e5\u672c"},
        {1252, "", u""},
    };
    for (const auto &c : cases) {
        std::u16string chars;
        EXPECT_TRUE(rukht::CodePageToUtf16(c.codePage, c.bytes, &chars)) << c.codePage;
        EXPECT_EQ(chars, c.chars) << c.codePage;
        std::string bytes;
        EXPECT_TRUE(rukht::Utf16ToCodePage(c.codePage, c.chars, &bytes)) << c.codePage;
        EXPECT_EQ(bytes, c.bytes) << c.codePage;
    }
    std::string bytes;
    EXPECT_FALSE(rukht::Utf16ToCodePage(1252, u"\u65e5", &bytes));
    EXPECT_FALSE(rukht::Utf16ToCodePage(1251, u"Caf\u00e9", &bytes));
    std::u16string chars;
    EXPECT_FALSE(rukht::CodePageToUtf16(1200, "ab", &chars));
    EXPECT_FALSE(rukht::Utf16ToCodePage(1200, u"ab", &bytes));
}
