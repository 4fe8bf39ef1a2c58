// The message box: the front end's handler when one is installed, otherwise the text on
// standard error in UTF-8 and the answer OK.
#include <gtest/gtest.h>

#include <string>

#include "platform/message_box.h"

namespace rukht {
namespace {

std::string g_seen;

int AnswerCancel(const char *text, const char *title, MessageButtons buttons) {
    g_seen = std::string(title) + "|" + text + (buttons == MessageButtons::OkCancel ? "|2" : "|1");
    return kMessageCancel;
}

TEST(MessageBox, InstalledHandlerAnswers) {
    SetMessageBoxHandler(&AnswerCancel);
    EXPECT_EQ(ShowMessageBox("上書き？", MessageButtons::OkCancel), kMessageCancel);
    SetMessageBoxHandler(nullptr);
    EXPECT_EQ(g_seen, std::string("HT通信|上書き？|2")) << "code page 932 texts";
}

#if !defined(_WIN32)
// Windows shows the system's box instead.
TEST(MessageBox, WithoutHandlerTheTextGoesToStandardError) {
    testing::internal::CaptureStderr();
    int answer = ShowMessageBox("ファイルがオープンできません", MessageButtons::OkCancel);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, kMessageOk);
    EXPECT_EQ(err, std::string(u8"HT通信: ファイルがオープンできません\n"));
}
#endif

}  // namespace
}  // namespace rukht
