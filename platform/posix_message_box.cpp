// The POSIX message box outside a dialog: the title and text go to standard error in UTF-8 and
// the box counts as answered OK. A library call never opens a window of its own here, whatever
// display there is: a host without a user interface must not be stopped by a box nobody sees.
// Inside a running dialog the dialog shows its boxes itself (its handler is installed then).
#if !defined(_WIN32)
#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/text_encoding.h"

namespace rukht {
namespace {

std::string ToTerminalText(const char *cp932) {
    std::string utf8;
    if (!Cp932ToUtf8(cp932, &utf8)) utf8 = cp932;
    return utf8;
}

}  // namespace

int ShowSystemMessageBox(const char *text, const char *title, MessageButtons buttons) {
    (void)buttons;
    std::string line = ToTerminalText(title) + ": " + ToTerminalText(text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return kMessageOk;
}

}  // namespace rukht
#endif
