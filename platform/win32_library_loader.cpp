// Run-time loading on Windows: LoadLibraryA by the library's own name, so that the system's
// search order for libraries applies (the host program's folder first).
#if defined(_WIN32)
#include "platform/library_loader.h"

#include <windows.h>

namespace rukht {

void *OpenLibraryFile(const char *path) { return LoadLibraryA(path); }

void *OpenCompanionLibrary(const char *windowsName) { return LoadLibraryA(windowsName); }

void *FindEntryPoint(void *library, const char *name) {
    if (library == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeRuntimeLibrary(void *library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace rukht
#endif
