// The per-user secret store: the key made on first use with owner-only rights, sealed texts
// that differ every time, and no data from anything but an intact text under the same key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/secret_store.h"
#include "secret_store_contract.h"
#include "temp_folder.h"

namespace rukht {
namespace {

using SecretStoreTest = TempFolderTest;

mode_t ModeOf(const std::string &path) {
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST_F(SecretStoreTest, KeyIsMadeOnFirstUseForTheOwnerOnly) {
    std::string first;
    ASSERT_NO_FATAL_FAILURE(testing::ExpectSealsThatDifferAndOpen(&first));
    EXPECT_EQ(ModeOf(Path("key")), 0700u);
    EXPECT_EQ(ModeOf(Path("key/secret.key")), 0600u);
    EXPECT_EQ(std::filesystem::file_size(Path("key/secret.key")), 32u);
}

TEST_F(SecretStoreTest, SixtyThreeBytesFitTheLine) { testing::ExpectSixtyThreeBytesFitTheLine(); }

TEST_F(SecretStoreTest, RecoveryFailsCleanly) {
    std::string text, data;
    ASSERT_TRUE(ProtectSecret("abc", 3, &text));
    testing::ExpectNothingRecoveredFrom(
        {"", "$", "$S1$", "$S1$!!!!", "$S9$" + text.substr(4), text.substr(0, 20), text + "x", "S1$" + text.substr(4)});

    // Another key folder: nothing to recover, and no key is made just for reading.
    SetSecretKeyFolder(Path("elsewhere").c_str());
    EXPECT_FALSE(RecoverSecret(text.c_str(), &data));
    EXPECT_FALSE(std::filesystem::exists(Path("elsewhere/secret.key")));
}

// A text sealed by an earlier version under a known key still opens: the frame is part of every
// settings file written since.
TEST_F(SecretStoreTest, TextsOfEarlierVersionsStillOpen) {
    std::filesystem::create_directories(Path("key"));
    WriteBytes("key/secret.key", "0123456789abcdef0123456789ABCDEF");
    ASSERT_EQ(chmod(Path("key/secret.key").c_str(), 0600), 0);
    std::string data;
    ASSERT_TRUE(RecoverSecret("$S1$BsDkjtD7vIaES5N0bA__4BnceHPryoZXkGFh3h4435W7CiBX6jU5-OTpQx1pv2XkucM", &data));
    EXPECT_EQ(data, "pass\x83\x70word");
}

TEST_F(SecretStoreTest, KeyOthersCanReadIsNotTrustedNorReplaced) {
    std::string text, data;
    ASSERT_TRUE(ProtectSecret("abc", 3, &text));
    std::string key = Path("key/secret.key");
    std::string before = ReadBytes("key/secret.key");
    ASSERT_EQ(chmod(key.c_str(), 0644), 0);
    EXPECT_FALSE(RecoverSecret(text.c_str(), &data));
    EXPECT_FALSE(ProtectSecret("abc", 3, &text));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(ReadBytes("key/secret.key"), before);
}

}  // namespace
}  // namespace rukht
