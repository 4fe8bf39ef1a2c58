// Run-time loading on Windows (LoadLibraryW): a companion library is looked for first in the
// folder of this DLL's own file, then by its name with the system's search order for libraries
// (the host program's folder first). The folder is kept in UTF-16 from GetModuleFileNameW to
// LoadLibraryW, so that a folder whose name code page 932 cannot write still works.
#if defined(_WIN32)
#include "platform/library_loader.h"
#include "platform/win32_wide_text.h"

#include <windows.h>

namespace rukht {
namespace {

// The full path of the module that holds this code (the DLL, or the program it is linked
// into); empty when unknown.
std::wstring ModuleFile() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModuleFile), &self))
        return std::wstring();
    // A path longer than MAX_PATH comes cut and with the length of the buffer: ask again with
    // more room, up to the longest path Windows has.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(self, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) return std::wstring();
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        if (path.size() >= 32768) return std::wstring();
        path.resize(path.size() * 2);
    }
}

// The module's folder with its separator; empty when unknown.
std::wstring ModuleFolder() {
    const std::wstring file = ModuleFile();
    const size_t slash = file.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
}

}  // namespace

// Empty also when the folder's name has a character that code page 932 lacks.
std::string LibraryFolder() {
    std::string folder;
    return Cp932OfWide(ModuleFolder(), &folder) ? folder : std::string();
}

void *OpenLibraryFile(const char *path) {
    std::wstring wide;
    return WideOfCp932(path, &wide) ? LoadLibraryW(wide.c_str()) : nullptr;
}

void *OpenCompanionLibrary(const char *windowsName) {
    std::wstring name;
    if (!WideOfCp932(windowsName, &name)) return nullptr;
    const std::wstring folder = ModuleFolder();
    if (!folder.empty()) {
        if (HMODULE beside = LoadLibraryW((folder + name).c_str())) return beside;
    }
    return LoadLibraryW(name.c_str());
}

void *FindEntryPoint(void *library, const char *name) {
    if (library == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeRuntimeLibrary(void *library) {
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace rukht
#endif
