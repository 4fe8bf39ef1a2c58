// Run-time loading on Windows: LoadLibraryA by the library's own name, so that the system's
// search order for libraries applies (the host program's folder first).
#if defined(_WIN32)
#include "platform/library_loader.h"
#include "platform/text_encoding.h"

#include <windows.h>

namespace rukht {

std::string LibraryFolder() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&LibraryFolder), &self))
        return std::string();
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(self, path, sizeof path);
    if (length == 0 || length >= sizeof path) return std::string();
    // The path is code page 932 text: a separator is never the second byte of a character.
    const char *slash = FindLastCp932Character(path, length, "\\/");
    return slash == nullptr ? std::string() : std::string(path, static_cast<size_t>(slash + 1 - path));
}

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
