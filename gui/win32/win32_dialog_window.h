// What the files of the Win32 dialog back end share: the dialog template made from a table,
// the icons of the library's resources, the choosers. Included by win32_dialog_*.cpp only.
#pragma once
#if defined(_WIN32)

#include <windows.h>

#include <string>
#include <vector>

#include "ui/dialog_platform.h"

namespace rukht::win32_dialogs {

// The in-memory dialog template of a table (DLGTEMPLATE with DS_SETFONT and one
// DLGITEMTEMPLATE per control), DWORD-aligned as DialogBoxIndirectParam needs it.
std::vector<WORD> BuildDialogTemplate(const ui::DialogTable &layout);

// The window styles that a control of `kind` and `style` bits is created with.
DWORD ControlStyle(ui::ControlKind kind, uint32_t style);

// This library's module, which holds the dialog icons.
HINSTANCE LibraryModule();
// An icon of the library's resources ("UPARW") at `size` pixels; null when there is none.
HICON LoadDialogIcon(const char *name, int size);

// A cp932 text, cut to capacity - 1 bytes at a whole character.
void CopyOut(const std::string &cp932, char *out, int capacity);

bool RunFileChooser(HWND owner, const ui::FileChooserRequest &request, char *out, int capacity);
bool RunFolderChooser(HWND owner, const ui::FolderChooserRequest &request, char *out, int capacity);

}  // namespace rukht::win32_dialogs

#endif
