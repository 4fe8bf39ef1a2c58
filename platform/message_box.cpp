// The message box hook: an installed handler (the front end's real box) or the system's own.
#include "platform/message_box.h"

#include <atomic>

namespace rukht {
namespace {
// Installed by the thread that runs a dialog, read by any thread that shows a box.
std::atomic<MessageBoxHandler> g_handler{nullptr};
}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) { return g_handler.exchange(handler); }

int ShowMessageBox(const char *text, MessageButtons buttons) {
    if (text == nullptr) text = "";
    if (const MessageBoxHandler handler = g_handler.load()) return handler(text, MessageBoxTitle(), buttons);
    return ShowSystemMessageBox(text, MessageBoxTitle(), buttons);
}

}  // namespace rukht
