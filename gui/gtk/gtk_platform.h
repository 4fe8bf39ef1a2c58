// The GTK 3 dialog platform: the dialog tables as GTK windows. The dialog module
// (gtk_module.cpp) hands it to the library; the tests of the dialogs on screen start it
// themselves.
#pragma once

#include "ui/dialog_platform.h"

namespace rukht::gtk_dialogs {

// Starts GTK on the calling thread the first time and returns a platform on it; null when
// there is no display to draw on or GTK cannot start (or it was started on another thread).
ui::DialogPlatform *StartGtkPlatform();
void StopGtkPlatform(ui::DialogPlatform *platform);

}  // namespace rukht::gtk_dialogs
