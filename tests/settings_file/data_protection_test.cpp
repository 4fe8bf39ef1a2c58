// The secret store on Windows: the user's data protection. Protected texts are printable, fit
// the settings line, differ every time, and give data back only when intact.
#include <gtest/gtest.h>

#include <string>

#include "platform/secret_store.h"

namespace rukht {
namespace {

TEST(DataProtection, RoundTripWithAFreshTextEachTime) {
    std::string first, second, plain;
    ASSERT_TRUE(ProtectSecret("abc", 3, &first));
    ASSERT_TRUE(ProtectSecret("abc", 3, &second));
    EXPECT_NE(first, second) << "a fresh salt each time";
    EXPECT_EQ(first.find("abc"), std::string::npos);
    ASSERT_TRUE(RecoverSecret(first.c_str(), &plain));
    EXPECT_EQ(plain, "abc");
    ASSERT_TRUE(RecoverSecret(second.c_str(), &plain));
    EXPECT_EQ(plain, "abc");
}

TEST(DataProtection, SixtyThreeBytesFitTheLine) {
    std::string data(63, '\xff'), text, back;
    ASSERT_TRUE(ProtectSecret(data.data(), data.size(), &text));
    EXPECT_EQ(text[0], '$');
    EXPECT_LE(text.size(), kMaxProtectedText);
    for (char c : text) EXPECT_TRUE(c > ' ' && c < 0x7f) << "printable, no TAB or line end";
    ASSERT_TRUE(RecoverSecret(text.c_str(), &back));
    EXPECT_EQ(back, data);
}

TEST(DataProtection, RecoveryFailsCleanly) {
    std::string text, data = "left over";
    ASSERT_TRUE(ProtectSecret("abc", 3, &text));
    // A byte of the check at the blob's end (its middle holds fields the check leaves out).
    std::string flipped = text;
    char &sealed = flipped[flipped.size() - 6];
    sealed = sealed == 'A' ? 'B' : 'A';
    const std::string bad[] = {"", "$", "$D1$", "$D1$!!!!", "$D9$" + text.substr(4),
                               text.substr(0, 20), flipped, "D1$" + text.substr(4),
                               "$D1$" + std::string(700, 'A')};
    for (const std::string &value : bad) {
        EXPECT_FALSE(RecoverSecret(value.c_str(), &data)) << value;
        EXPECT_TRUE(data.empty());
    }
    EXPECT_FALSE(RecoverSecret(nullptr, &data));
}

}  // namespace
}  // namespace rukht
