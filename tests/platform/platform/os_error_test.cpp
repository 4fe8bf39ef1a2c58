// The system's reason for a failed opening, as a host reads it (code page 932), in whatever locale
// the host runs: a Japanese host's UTF-8 words come as code page 932, never as raw bytes.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/text_encoding.h"

namespace {

std::string KeptReason() {
    char text[1024] = "";
    EXPECT_EQ(rukht::LastOsError(text, sizeof text), ENOENT);
    return text;
}

TEST(OsError, TheReasonIsCodePage932InAnyLocale) {
    const std::string path = "/nonexistent/rukht/file";
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char *locale : {"C", "C.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(locale);
        if (std::setlocale(LC_ALL, locale) == nullptr) continue;  // not made on this machine
        std::string expected;
        ASSERT_TRUE(rukht::Utf8ToCp932(path + ": " + std::strerror(ENOENT), &expected));
        EXPECT_EQ(rukht::OpenFile(path.c_str(), "r"), nullptr);
        EXPECT_EQ(KeptReason(), expected);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
