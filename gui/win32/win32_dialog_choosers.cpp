// The file and folder choosers on Windows: the common file dialogs (GetOpenFileNameA,
// GetSaveFileNameA) with the request's filters, default extension, starting folder and name,
// and the shell's folder browser with a field to type a folder in.
#if defined(_WIN32)
#include "gui/win32/win32_dialog_window.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>


namespace rukht::win32_dialogs {
namespace {

DWORD ChooserFlags(ui::FileChooserMode mode) {
    DWORD flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (mode == ui::FileChooserMode::Open) flags |= OFN_FILEMUSTEXIST;
    if (mode == ui::FileChooserMode::SaveAskOverwrite) flags |= OFN_OVERWRITEPROMPT;
    return flags;
}

int CALLBACK OnFolderBrowserEvent(HWND browser, UINT message, LPARAM, LPARAM folder) {
    if (message == BFFM_INITIALIZED && folder != 0 && *reinterpret_cast<const char *>(folder) != '\0')
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, folder);
    return 0;
}

}  // namespace

bool RunFileChooser(HWND owner, const ui::FileChooserRequest &request, char *out, int capacity) {
    const int room = std::max({request.resultCapacity, capacity, MAX_PATH});
    std::string path(static_cast<size_t>(room), '\0');
    if (request.initialName != nullptr)
        std::strncpy(path.data(), request.initialName, static_cast<size_t>(room - 1));
    OPENFILENAMEA chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = owner;
    chooser.lpstrFilter = request.filters;
    chooser.nFilterIndex = 1;
    chooser.lpstrFile = path.data();
    chooser.nMaxFile = static_cast<DWORD>(room);
    chooser.lpstrInitialDir = request.initialFolder != nullptr && *request.initialFolder ? request.initialFolder : nullptr;
    chooser.lpstrDefExt = request.defaultExtension != nullptr && *request.defaultExtension ? request.defaultExtension : nullptr;
    chooser.Flags = ChooserFlags(request.mode);
    const BOOL chosen = request.mode == ui::FileChooserMode::Open ? GetOpenFileNameA(&chooser) : GetSaveFileNameA(&chooser);
    if (!chosen) return false;
    path.resize(std::strlen(path.c_str()));
    const int limit = std::min(capacity, request.resultCapacity > 0 ? request.resultCapacity : capacity);
    if (static_cast<int>(path.size()) >= limit) return false;  // a path the caller cannot hold is no choice
    CopyOut(path, out, capacity);
    return true;
}

bool RunFolderChooser(HWND owner, const ui::FolderChooserRequest &request, char *out, int capacity) {
    char name[MAX_PATH] = "";
    BROWSEINFOA browser{};
    browser.hwndOwner = owner;
    browser.pszDisplayName = name;
    browser.lpszTitle = request.instruction;
    browser.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
    browser.lpfn = OnFolderBrowserEvent;
    browser.lParam = reinterpret_cast<LPARAM>(request.initialFolder);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&browser);
    if (chosen == nullptr) return false;
    char path[MAX_PATH] = "";
    const bool named = SHGetPathFromIDListA(chosen, path);
    CoTaskMemFree(chosen);
    const int limit = std::min(capacity, request.resultCapacity > 0 ? request.resultCapacity : capacity);
    if (!named || static_cast<int>(std::strlen(path)) >= limit) return false;
    CopyOut(path, out, capacity);
    return true;
}

}  // namespace rukht::win32_dialogs
#endif
