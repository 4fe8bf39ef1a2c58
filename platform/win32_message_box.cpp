// The system message box on Windows (MessageBoxW), owned by the calling thread's active window.
#if defined(_WIN32)
#include "platform/message_box.h"
#include "platform/win32_wide_text.h"

#include <windows.h>

namespace rukht {

int ShowSystemMessageBox(const char *text, const char *title, MessageButtons buttons) {
    const UINT style = buttons == MessageButtons::OkCancel ? MB_OKCANCEL : MB_OK;
    int pressed = MessageBoxW(GetActiveWindow(), WideText(text).c_str(), WideText(title).c_str(),
                              style | MB_ICONINFORMATION);
    return pressed == IDCANCEL ? kMessageCancel : kMessageOk;
}

}  // namespace rukht
#endif
