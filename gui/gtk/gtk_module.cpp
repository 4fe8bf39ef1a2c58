// The entry points of the dialog module: the only names libRukHTComGtk.so exports.
#include <cstring>
#include <type_traits>

#include "gui/gtk/gtk_module_interface.h"
#include "gui/gtk/gtk_platform.h"

using namespace rukht;

extern "C" __attribute__((visibility("default"))) ui::DialogPlatform *RukHTComGtkStart(const char *interface) {
    if (interface == nullptr || std::strcmp(interface, gtk_module::kInterface) != 0) return nullptr;
    return gtk_dialogs::StartGtkPlatform();
}

extern "C" __attribute__((visibility("default"))) void RukHTComGtkStop(ui::DialogPlatform *platform) {
    gtk_dialogs::StopGtkPlatform(platform);
}

// The module and its start function agree on their types.
static_assert(std::is_same_v<decltype(&RukHTComGtkStart), gtk_module::StartFunction>);
static_assert(std::is_same_v<decltype(&RukHTComGtkStop), gtk_module::StopFunction>);
