// The windowing back end of this build, the dialog platform that RukHTComFunc runs its dialogs
// on: in the Windows library the Win32 dialogs (gui/win32), on Linux the GTK 3 dialogs of the
// module loaded on first use (gui/gtk/gtk_module_loader.cpp).
#pragma once

#include "ui/dialog_platform.h"

namespace rukht::ui {

// Starts the back end; null when it cannot (no module, no display to draw on, GTK cannot start).
DialogPlatform *StartWindowingPlatform();
// Ends what StartWindowingPlatform began.
void StopWindowingPlatform(DialogPlatform *platform);

}  // namespace rukht::ui
