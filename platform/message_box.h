// Message boxes: a modal box titled "HT通信" with OK or OK and Cancel, answering with the
// pressed button as the Windows message box does. A running dialog installs a handler that shows
// the box over it; without one Windows shows its own box, and POSIX writes the text to standard
// error and answers OK (no window opens that the host did not ask for).
#pragma once

namespace rukht {

enum class MessageButtons { Ok, OkCancel };

// Button values as the Windows message box returns them.
constexpr int kMessageOk = 1;
constexpr int kMessageCancel = 2;

// Shows the box and returns kMessageOk or kMessageCancel. Texts are code page 932.
int ShowMessageBox(const char *text, MessageButtons buttons);

// The title every box of the library carries, code page 932.
inline const char *MessageBoxTitle() { return "HT通信"; }

// A handler gets text and title in code page 932 and returns the pressed button's value.
using MessageBoxHandler = int (*)(const char *text, const char *title, MessageButtons buttons);
// Null restores the system's fallback. Returns the handler installed before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The operating system's own box (on POSIX the text on standard error, answered with OK).
// Used when no handler is installed.
int ShowSystemMessageBox(const char *text, const char *title, MessageButtons buttons);

}  // namespace rukht
