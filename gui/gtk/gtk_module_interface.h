// The dialog module libRukHTComGtk.so as the library meets it: its file name and its two entry
// points. Library and module come from one build and share the C++ interface of
// ui/dialog_platform.h, so the library hands over the interface it was built with and a module
// of another version or build refuses to start instead of calling through a table it does not
// match.
#pragma once

#include "ui/dialog_platform.h"

namespace rukht::gtk_module {

// Looked for in the folder of the library itself, never on a search path.
constexpr const char kFileName[] = "libRukHTComGtk.so";
constexpr const char kStartName[] = "RukHTComGtkStart";
constexpr const char kStopName[] = "RukHTComGtkStop";

// Changes whenever DialogPlatform or the records it passes change.
constexpr const char kInterface[] = "RukHTCom dialog platform 1 (" RUKHT_VERSION_TEXT ")";

// Returns the platform on the calling thread, or null when `interface` is not the module's own,
// there is no display, or GTK cannot start.
using StartFunction = ui::DialogPlatform *(*)(const char *interface);
using StopFunction = void (*)(ui::DialogPlatform *platform);

}  // namespace rukht::gtk_module
