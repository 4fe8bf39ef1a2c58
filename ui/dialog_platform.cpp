// The platform that the front end's dialogs use now.
#include "ui/dialog_platform.h"

namespace rukht::ui {
namespace {
DialogPlatform *g_platform = nullptr;
}  // namespace

DialogPlatform *CurrentPlatform() { return g_platform; }
void SetCurrentPlatform(DialogPlatform *platform) { g_platform = platform; }

}  // namespace rukht::ui
