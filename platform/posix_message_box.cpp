// The POSIX message box: a GTK box when there is a display to show one on; otherwise the
// title and text are written to standard error in UTF-8 and the box counts as answered OK.
#if !defined(_WIN32)
#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/posix_dialog_window.h"
#include "platform/posix_gtk_session.h"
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
    if (GtkReady()) return gtk_dialogs::RunMessageBox(gtk_dialogs::OwnerWindow(), text, title, buttons);
    std::string line = ToTerminalText(title) + ": " + ToTerminalText(text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return kMessageOk;
}

}  // namespace rukht
#endif
