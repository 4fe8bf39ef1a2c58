// The message box hook: an installed handler (the front end's real box) or the system's own.
#include "platform/message_box.h"

namespace rukht {
namespace {
MessageBoxHandler g_handler = nullptr;
}  // namespace

const char *MessageBoxTitle() { return "HT通信"; }

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    const MessageBoxHandler previous = g_handler;
    g_handler = handler;
    return previous;
}

int ShowMessageBox(const char *text, MessageButtons buttons) {
    if (text == nullptr) text = "";
    if (g_handler) return g_handler(text, MessageBoxTitle(), buttons);
    return ShowSystemMessageBox(text, MessageBoxTitle(), buttons);
}

}  // namespace rukht
