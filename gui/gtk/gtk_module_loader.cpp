// The library's side of the dialog module: on Linux RukHTComFunc's windows are those of
// libRukHTComGtk.so, loaded from beside the library the first time a dialog is to be shown.
// A host that never shows one loads no window toolkit; without the module there is no
// windowing platform and RukHTComFunc answers -1 at once.
#include <mutex>

#include "gui/gtk/gtk_module_interface.h"
#include "platform/library_loader.h"
#include "ui/windowing_platform.h"

namespace rukht::ui {
namespace {

struct ModuleEntries {
    gtk_module::StartFunction start = nullptr;
    gtk_module::StopFunction stop = nullptr;
};

std::mutex g_loading;
ModuleEntries g_module;  // under g_loading; once found, kept for the life of the process

// A module once loaded stays: GTK, once started, cannot leave the process. One that is missing
// is looked for again at the next dialog.
ModuleEntries LoadedModule() {
    std::lock_guard<std::mutex> lock(g_loading);
    if (g_module.start != nullptr) return g_module;
    void *library = LoadModuleBesideLibrary(gtk_module::kFileName);
    if (library == nullptr) return g_module;
    ModuleEntries found;
    found.start = reinterpret_cast<gtk_module::StartFunction>(FindEntryPoint(library, gtk_module::kStartName));
    found.stop = reinterpret_cast<gtk_module::StopFunction>(FindEntryPoint(library, gtk_module::kStopName));
    if (found.start == nullptr || found.stop == nullptr) {
        FreeRuntimeLibrary(library);
        return g_module;
    }
    g_module = found;
    return g_module;
}

}  // namespace

DialogPlatform *StartWindowingPlatform() {
    const ModuleEntries module = LoadedModule();
    return module.start ? module.start(gtk_module::kInterface) : nullptr;
}

void StopWindowingPlatform(DialogPlatform *platform) {
    const ModuleEntries module = LoadedModule();
    if (platform != nullptr && module.stop != nullptr) module.stop(platform);
}

}  // namespace rukht::ui
