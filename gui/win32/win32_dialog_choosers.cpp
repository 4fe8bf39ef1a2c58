// The file and folder choosers on Windows: the common file dialogs (GetOpenFileNameW,
// GetSaveFileNameW) with the request's filters, default extension, starting folder and name,
// and the shell's folder browser (SHBrowseForFolderW) with a field to type a folder in. Texts
// and paths cross as UTF-16; a chosen path that code page 932 cannot write is no choice, since
// the library could not name that file.
#if defined(_WIN32)
#include "gui/win32/win32_dialog_window.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win32_wide_text.h"

namespace rukht::win32_dialogs {
namespace {

DWORD ChooserFlags(ui::FileChooserMode mode) {
    DWORD flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (mode == ui::FileChooserMode::Open) flags |= OFN_FILEMUSTEXIST;
    if (mode == ui::FileChooserMode::SaveAskOverwrite) flags |= OFN_OVERWRITEPROMPT;
    return flags;
}

// The filter list of pairs, each text ended by a NUL and the list by one more, in UTF-16.
std::wstring WideFilters(const char *filters) {
    std::wstring wide;
    if (filters == nullptr) return wide;
    for (const char *text = filters; *text != '\0'; text += std::strlen(text) + 1) {
        wide += WideText(text);
        wide += L'\0';
    }
    wide += L'\0';
    return wide;
}

// The wide text of a request's optional field: null for none or empty.
const wchar_t *Optional(const std::wstring &wide) { return wide.empty() ? nullptr : wide.c_str(); }

// A chosen path as the caller takes it: false when code page 932 cannot write it or it does
// not fit the caller's capacity (or the request's).
bool TakeChoice(const std::wstring &path, int resultCapacity, char *out, int capacity) {
    std::string cp932;
    const int limit = std::min(capacity, resultCapacity > 0 ? resultCapacity : capacity);
    if (!Cp932OfWide(path, &cp932) || static_cast<int>(cp932.size()) >= limit) return false;
    CopyOut(cp932, out, capacity);
    return true;
}

int CALLBACK OnFolderBrowserEvent(HWND browser, UINT message, LPARAM, LPARAM folder) {
    if (message == BFFM_INITIALIZED && folder != 0 && *reinterpret_cast<const wchar_t *>(folder) != L'\0')
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, folder);
    return 0;
}

}  // namespace

bool RunFileChooser(HWND owner, const ui::FileChooserRequest &request, char *out, int capacity) {
    const int room = std::max({request.resultCapacity, capacity, MAX_PATH});
    std::wstring path(static_cast<size_t>(room), L'\0');
    if (request.initialName != nullptr) {
        const std::wstring name = WideText(request.initialName);
        std::copy_n(name.begin(), std::min<size_t>(name.size(), static_cast<size_t>(room - 1)), path.begin());
    }
    const std::wstring filters = WideFilters(request.filters);
    const std::wstring folder = WideText(request.initialFolder);
    const std::wstring extension = WideText(request.defaultExtension);
    OPENFILENAMEW chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = owner;
    chooser.lpstrFilter = request.filters != nullptr ? filters.c_str() : nullptr;
    chooser.nFilterIndex = 1;
    chooser.lpstrFile = path.data();
    chooser.nMaxFile = static_cast<DWORD>(room);
    chooser.lpstrInitialDir = Optional(folder);
    chooser.lpstrDefExt = Optional(extension);
    chooser.Flags = ChooserFlags(request.mode);
    const BOOL chosen = request.mode == ui::FileChooserMode::Open ? GetOpenFileNameW(&chooser)
                                                                  : GetSaveFileNameW(&chooser);
    if (!chosen) return false;
    path.resize(std::wcslen(path.c_str()));
    return TakeChoice(path, request.resultCapacity, out, capacity);
}

bool RunFolderChooser(HWND owner, const ui::FolderChooserRequest &request, char *out, int capacity) {
    wchar_t name[MAX_PATH] = L"";
    const std::wstring instruction = WideText(request.instruction);
    const std::wstring folder = WideText(request.initialFolder);
    BROWSEINFOW browser{};
    browser.hwndOwner = owner;
    browser.pszDisplayName = name;
    browser.lpszTitle = instruction.c_str();
    browser.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
    browser.lpfn = OnFolderBrowserEvent;
    browser.lParam = reinterpret_cast<LPARAM>(folder.c_str());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browser);
    if (chosen == nullptr) return false;
    wchar_t path[MAX_PATH] = L"";
    const bool named = SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    return named && TakeChoice(path, request.resultCapacity, out, capacity);
}

}  // namespace rukht::win32_dialogs
#endif
