// Run-time loading on Windows: LoadLibraryA by the library's own name, so that the system's
// search order for libraries applies (the host program's folder first).
#if defined(_WIN32)
#include "platform/library_loader.h"

#include <windows.h>

#include <map>
#include <string>

namespace rukht {
namespace {

std::map<std::string, std::string> &Overrides() {
    static std::map<std::string, std::string> overrides;
    return overrides;
}

}  // namespace

void *LoadRuntimeLibrary(const char *windowsName) {
    if (windowsName == nullptr) return nullptr;
    auto found = Overrides().find(windowsName);
    if (found != Overrides().end()) {
        if (found->second.empty()) return nullptr;
        return LoadLibraryA(found->second.c_str());
    }
    return LoadLibraryA(windowsName);
}

void *FindEntryPoint(void *library, const char *name) {
    if (library == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeRuntimeLibrary(void *library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

void OverrideRuntimeLibrary(const char *windowsName, const char *path) {
    if (windowsName == nullptr) return;
    if (path == nullptr)
        Overrides().erase(windowsName);
    else
        Overrides()[windowsName] = path;
}

}  // namespace rukht
#endif
