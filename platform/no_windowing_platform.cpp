// The windowing back end of a build without one: nothing can start, so RukHTComFunc returns
// -1 at once and leaves the host's record alone.
#include "platform/windowing_platform.h"

namespace rukht::ui {

DialogPlatform *StartWindowingPlatform() { return nullptr; }
void StopWindowingPlatform(DialogPlatform *) {}

}  // namespace rukht::ui
