// GTK, started once in the process on the first thread that needs a window.
#pragma once

namespace rukht {

// True when GTK runs on this thread and has a display to draw on. The first call starts GTK
// (when DISPLAY or WAYLAND_DISPLAY names a display); calls from other threads get false, as
// GTK's windows belong to the thread that started it.
bool GtkReady();

}  // namespace rukht
