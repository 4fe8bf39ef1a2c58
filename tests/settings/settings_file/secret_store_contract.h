// What every back end of the secret store must do, for the back ends' own tests (the key file
// on Linux, the user's data protection on Windows): sealed texts that differ every time and
// open again, 63 bytes sealed into a printable text that fits the settings line, and nothing
// recovered from a text that is not whole.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/secret_store.h"

namespace rukht::testing {

// Seals "abc" twice; *first is the first text.
inline void ExpectSealsThatDifferAndOpen(std::string *first) {
    std::string second, plain;
    ASSERT_TRUE(ProtectSecret("abc", 3, first));
    ASSERT_TRUE(ProtectSecret("abc", 3, &second));
    EXPECT_NE(*first, second) << "a fresh text each time";
    ASSERT_TRUE(RecoverSecret(first->c_str(), &plain));
    EXPECT_EQ(plain, "abc");
    ASSERT_TRUE(RecoverSecret(second.c_str(), &plain));
    EXPECT_EQ(plain, "abc");
}

inline void ExpectSixtyThreeBytesFitTheLine() {
    std::string data(63, '\xff'), text, back;
    ASSERT_TRUE(ProtectSecret(data.data(), data.size(), &text));
    EXPECT_EQ(text[0], '$');
    EXPECT_LE(text.size(), kMaxProtectedText);
    for (char c : text) EXPECT_TRUE(c > ' ' && c < 0x7f) << "printable, no TAB or line end";
    ASSERT_TRUE(RecoverSecret(text.c_str(), &back));
    EXPECT_EQ(back, data);
}

// Each text gives nothing back and leaves the data empty; so does no text at all.
inline void ExpectNothingRecoveredFrom(const std::vector<std::string> &bad) {
    std::string data = "left over";
    for (const std::string &value : bad) {
        EXPECT_FALSE(RecoverSecret(value.c_str(), &data)) << value;
        EXPECT_TRUE(data.empty());
    }
    EXPECT_FALSE(RecoverSecret(nullptr, &data));
}

}  // namespace rukht::testing
