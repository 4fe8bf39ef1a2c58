// Code page 932 and the UTF-16 of Windows' wide functions (Windows only): the same characters
// whatever the system's ANSI code page (the Wine tests run this area under 932 and 1252), the
// second byte "\" of a double-byte character kept in its character, and what has no form on the
// other side refused by the strict conversions that names of files go through.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <string>

#include "platform/files.h"
#include "platform/win32_wide_text.h"

TEST(WideText, Cp932AndUtf16WhateverTheSystemsCodePage) {
    const struct {
        const char *cp932;
        const wchar_t *wide;
    } cases[] = {
        {"\x95\x5c\x83\x5c\\\x94\x5c\x97\xcd.CSV", L"\u8868\u30bd\\\u80fd\u529b.CSV"},  // 表ソ\能力.CSV
        {"\xb6\xc5", L"\uff76\uff85"},                                                  // half-width ｶﾅ
        {"COM1", L"COM1"},
        {"", L""},
    };
    for (const auto &c : cases) {
        std::wstring wide;
        EXPECT_TRUE(rukht::WideOfCp932(c.cp932, &wide)) << c.cp932;
        EXPECT_EQ(wide, c.wide);
        std::string cp932;
        EXPECT_TRUE(rukht::Cp932OfWide(c.wide, &cp932));
        EXPECT_EQ(cp932, c.cp932);
    }
    std::wstring wide;
    EXPECT_FALSE(rukht::WideOfCp932("AB\x81", &wide));  // a lead byte without its second byte
    std::string cp932;
    EXPECT_FALSE(rukht::Cp932OfWide(L"Jos\u00e9", &cp932));  // no é in code page 932
    EXPECT_EQ(rukht::Cp932Text(L"Jos\u00e9").substr(0, 3), "Jos");
    // A name that is not code page 932 names no file.
    EXPECT_EQ(rukht::OpenFile("AB\x81.TXT", "w"), nullptr);
}
#endif
