// The forms of the "mdb.pwd" value: masked (read only), protected, empty; and every value
// that cannot be turned back giving an empty password.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/secret_store.h"
#include "settings/password_forms.h"
#include "temp_folder.h"

namespace rukht {
namespace {

class PasswordTest : public TempFolderTest {
  protected:
    void TearDown() override {
        SetPasswordMask(kDefaultPasswordMask);
        TempFolderTest::TearDown();
    }

    // Decodes into a field that held something before.
    static std::string Decoded(const std::string &value) {
        char field[64];
        std::memset(field, 'X', sizeof field);
        DecodePassword(value.data(), value.size(), field);
        for (size_t i = std::strlen(field); i < sizeof field; ++i)
            EXPECT_EQ(field[i], 0) << "the field is cleared behind the password";
        return field;
    }

    static std::string Masked(const std::string &plain) {
        std::string hex;
        char pair[3];
        for (unsigned char c : plain) {
            std::snprintf(pair, sizeof pair, "%02x", c ^ PasswordMask());
            hex += pair;
        }
        return hex;
    }

    static std::string Encoded(const char *plain) {
        char field[64] = {};
        std::snprintf(field, sizeof field, "%s", plain);
        std::string value;
        EXPECT_TRUE(EncodePassword(field, &value));
        return value;
    }
};

TEST_F(PasswordTest, MaskedForm) {
    EXPECT_EQ(Decoded(Masked("abc")), "abc");
    std::string upper = Masked("abc");
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Decoded(upper), "abc") << "digits in either case";

    // A last single digit is a number of its own.
    std::string odd = Masked("ab") + "7";
    EXPECT_EQ(Decoded(odd), std::string("ab") + static_cast<char>(0x07 ^ PasswordMask()));

    // More than 63 bytes are cut to the field.
    EXPECT_EQ(Decoded(Masked(std::string(80, 'q'))), std::string(63, 'q'));

    // The mask is a setting of the library.
    SetPasswordMask(0x00);
    EXPECT_EQ(Decoded("414243"), "ABC");
}

TEST_F(PasswordTest, ProtectedFormRoundTrip) {
    std::string value = Encoded("pa55-ワード");
    ASSERT_FALSE(value.empty());
    EXPECT_FALSE(std::isxdigit(static_cast<unsigned char>(value[0])));
    EXPECT_EQ(value.find("pa55"), std::string::npos);
    EXPECT_EQ(Decoded(value), "pa55-ワード");
    EXPECT_EQ(Encoded(""), "");
    EXPECT_EQ(Decoded(""), "");
}

TEST_F(PasswordTest, UnrecoverableValuesGiveAnEmptyPassword) {
    std::string good = Encoded("secret");
    // A byte of the end, which holds the seal's check (the middle of a Windows blob holds
    // fields that its check leaves out).
    std::string flipped = good;
    char &sealed = flipped[flipped.size() - 6];
    sealed = sealed == 'A' ? 'B' : 'A';
    std::vector<std::string> bad = {
        flipped, good.substr(0, good.size() - 3), "$", "zz", "12G4", "$S1$" + std::string(700, 'A'), "hello world",
    };
#if !defined(_WIN32)
    bad.push_back(good + "AAAA");  // the user's data protection of Windows ignores a tail
#endif
    for (const std::string &value : bad) EXPECT_EQ(Decoded(value), "") << value;

#if !defined(_WIN32)
    // Protected under another user's key (a key folder: Windows ties the protection to the
    // user's logon instead).
    SetSecretKeyFolder(Path("other-key").c_str());
    EXPECT_EQ(Decoded(good), "");
    EXPECT_EQ(Decoded(Encoded("secret")), "secret");
#endif
}

}  // namespace
}  // namespace rukht
