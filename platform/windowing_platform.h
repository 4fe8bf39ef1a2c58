// The windowing back end of this build (GTK 3 on Linux, Win32 in the Windows library): the
// dialog platform that RukHTComFunc runs its dialogs on.
#pragma once

#include "platform/dialog_platform.h"

namespace rukht::ui {

// Starts the back end; null when it cannot (none built, or no display to draw on).
DialogPlatform *StartWindowingPlatform();
// Ends what StartWindowingPlatform began.
void StopWindowingPlatform(DialogPlatform *platform);

}  // namespace rukht::ui
