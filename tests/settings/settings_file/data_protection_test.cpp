// The secret store on Windows: the user's data protection. Protected texts are printable, fit
// the settings line, differ every time, and give data back only when intact.
#include <gtest/gtest.h>

#include <string>

#include "platform/secret_store.h"
#include "secret_store_contract.h"

namespace rukht {
namespace {

TEST(DataProtection, RoundTripWithAFreshTextEachTime) {
    std::string first;
    ASSERT_NO_FATAL_FAILURE(testing::ExpectSealsThatDifferAndOpen(&first));
    EXPECT_EQ(first.find("abc"), std::string::npos);
}

TEST(DataProtection, SixtyThreeBytesFitTheLine) { testing::ExpectSixtyThreeBytesFitTheLine(); }

TEST(DataProtection, RecoveryFailsCleanly) {
    std::string text;
    ASSERT_TRUE(ProtectSecret("abc", 3, &text));
    // A byte of the check at the blob's end (its middle holds fields the check leaves out).
    std::string flipped = text;
    char &sealed = flipped[flipped.size() - 6];
    sealed = sealed == 'A' ? 'B' : 'A';
    testing::ExpectNothingRecoveredFrom({"", "$", "$D1$", "$D1$!!!!", "$D9$" + text.substr(4), text.substr(0, 20),
                                         flipped, "D1$" + text.substr(4), "$D1$" + std::string(700, 'A')});
}

}  // namespace
}  // namespace rukht
