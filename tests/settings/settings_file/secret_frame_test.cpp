// The protected text's frame, the same code on every platform: base64 in the two forms the
// schemes' texts have (the standard one with padding, the URL-safe one without), decoded
// strictly, so that a damaged text never opens as other bytes.
#include <gtest/gtest.h>

#include <string>

#include "platform/secret_store.h"

namespace rukht {
namespace {

struct Form {
    std::string bytes, standard, urlSafe;
};

TEST(SecretFrame, Base64OfBothFormsRoundTrips) {
    const Form forms[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"},
        {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/", "-_-_"},
        {std::string("\0\x01", 2), "AAE=", "AAE"},
    };
    for (const Form &form : forms) {
        EXPECT_EQ(EncodeBase64(form.bytes, false), form.standard);
        EXPECT_EQ(EncodeBase64(form.bytes, true), form.urlSafe);
        std::string back;
        EXPECT_TRUE(DecodeBase64(form.standard.data(), form.standard.size(), false, &back)) << form.standard;
        EXPECT_EQ(back, form.bytes);
        EXPECT_TRUE(DecodeBase64(form.urlSafe.data(), form.urlSafe.size(), true, &back)) << form.urlSafe;
        EXPECT_EQ(back, form.bytes);
    }
}

TEST(SecretFrame, Base64RefusesWhatNoEncoderWrote) {
    const struct {
        const char *text;
        bool urlSafe;
    } bad[] = {
        {"Zg", false},                       // the standard form is padded
        {"Zg==", true},                      // the URL-safe one is not
        {"Zh==", false},                     // bits beyond the last byte
        {"Zh", true},      {"Z", true},      // a lone sextet is no byte
        {"Zm9v\n", false},                   // no line ends, no spaces
        {"Zm 9", false},   {"-_-_", false},  // each form its own alphabet
        {"+/+/", true},    {"Z===", false}, {"=Zg=", false},
    };
    for (const auto &text : bad) {
        std::string bytes = "left";
        EXPECT_FALSE(DecodeBase64(text.text, std::char_traits<char>::length(text.text), text.urlSafe, &bytes))
            << text.text;
        EXPECT_TRUE(bytes.empty()) << text.text;
    }
}

}  // namespace
}  // namespace rukht
