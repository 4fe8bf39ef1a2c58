// Run-time loading of the companion libraries: the tests' overrides here, the platform's way of
// finding and opening a library in posix_/win32_library_loader.cpp.
#include "platform/library_loader.h"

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
    if (found == Overrides().end()) return OpenCompanionLibrary(windowsName);
    return found->second.empty() ? nullptr : OpenLibraryFile(found->second.c_str());
}

void *LoadModuleBesideLibrary(const char *fileName) {
    if (fileName == nullptr) return nullptr;
    auto found = Overrides().find(fileName);
    if (found != Overrides().end()) return found->second.empty() ? nullptr : OpenLibraryFile(found->second.c_str());
    const std::string folder = LibraryFolder();
    return folder.empty() ? nullptr : OpenLibraryFile((folder + fileName).c_str());
}

void OverrideRuntimeLibrary(const char *windowsName, const char *path) {
    if (windowsName == nullptr) return;
    if (path == nullptr) Overrides().erase(windowsName);
    else Overrides()[windowsName] = path;
}

}  // namespace rukht
