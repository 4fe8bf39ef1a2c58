// A dialog table as a Win32 dialog template in memory: the dialog with its title and font
// (DS_SETFONT), then each control with its id, window class, caption, place and size in dialog
// units, exactly as a resource script would give them. Windows then converts the units from
// the dialog font's average character size.
#if defined(_WIN32)
#include "gui/win32/win32_dialog_window.h"

#include <commctrl.h>

#include "platform/win32_wide_text.h"

namespace rukht::win32_dialogs {
namespace {

using ui::ControlKind;

// Atoms of the predefined window classes in a dialog item template.
constexpr WORD kButtonAtom = 0x0080, kEditAtom = 0x0081, kStaticAtom = 0x0082, kListBoxAtom = 0x0083,
               kComboBoxAtom = 0x0085;

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

class TemplateWriter {
  public:
    void Word(WORD value) { words_.push_back(value); }
    void Dword(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void AlignToDword() {
        if (words_.size() % 2 != 0) Word(0);
    }
    // A NUL-ended UTF-16 text from a cp932 one.
    void Text(const char *cp932) { Text(WideText(cp932)); }
    void Text(const std::wstring &wide) {
        for (wchar_t c : wide) Word(static_cast<WORD>(c));
        Word(0);
    }
    std::vector<WORD> Take() { return std::move(words_); }

  private:
    std::vector<WORD> words_;
};

WORD AtomOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::IconButton:
    case ControlKind::CheckBox:
    case ControlKind::GroupBox: return kButtonAtom;
    case ControlKind::Edit: return kEditAtom;
    case ControlKind::DropDownList: return kComboBoxAtom;
    case ControlKind::ItemList: return kListBoxAtom;
    case ControlKind::Label:
    case ControlKind::Icon:
    case ControlKind::ProgressBar: break;
    }
    return kStaticAtom;
}

DWORD EditStyle(uint32_t style) {
    DWORD s = WS_BORDER | WS_TABSTOP;
    s |= (style & ui::kStyleMultiLine) ? ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL : ES_AUTOHSCROLL;
    if (style & ui::kStyleReadOnly) s |= ES_READONLY;
    if (style & ui::kStylePassword) s |= ES_PASSWORD;
    if (style & ui::kStyleDigits) s |= ES_NUMBER;
    if (style & ui::kStyleCentred) s |= ES_CENTER;
    return s;
}

void WriteControl(TemplateWriter &out, const ui::ControlRow &control) {
    out.AlignToDword();
    out.Dword(ControlStyle(control.kind, control.style));
    out.Dword(0);  // extended style
    out.Word(static_cast<WORD>(control.x));
    out.Word(static_cast<WORD>(control.y));
    out.Word(static_cast<WORD>(control.width));
    out.Word(static_cast<WORD>(control.height));
    out.Word(static_cast<WORD>(control.id));  // -1 (labels, frames) becomes 0xFFFF
    if (control.kind == ControlKind::ProgressBar) {
        out.Text(std::wstring(PROGRESS_CLASSW));
    } else {
        out.Word(0xFFFF);
        out.Word(AtomOf(control.kind));
    }
    // An icon's caption is its image, set once the dialog exists.
    const bool image = control.kind == ControlKind::Icon;
    out.Text(image ? "" : control.caption);
    out.Word(0);  // no creation data
}

}  // namespace

DWORD ControlStyle(ControlKind kind, uint32_t style) {
    DWORD s = WS_CHILD | WS_VISIBLE;
    switch (kind) {
    case ControlKind::PushButton: return s | BS_PUSHBUTTON | WS_TABSTOP;
    case ControlKind::DefaultPushButton: return s | BS_DEFPUSHBUTTON | WS_TABSTOP;
    case ControlKind::IconButton: return s | BS_PUSHBUTTON | BS_ICON | WS_TABSTOP;
    case ControlKind::CheckBox: return s | BS_AUTOCHECKBOX | WS_TABSTOP;
    case ControlKind::GroupBox: return s | BS_GROUPBOX;
    case ControlKind::Label: return s | SS_LEFT | SS_NOPREFIX;
    case ControlKind::Edit: return s | EditStyle(style);
    case ControlKind::DropDownList: return s | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    case ControlKind::ItemList:
        return s | LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    case ControlKind::ProgressBar: return s | WS_BORDER;
    case ControlKind::Icon: return s | SS_ICON | SS_CENTERIMAGE;
    }
    return s;
}

std::vector<WORD> BuildDialogTemplate(const ui::DialogTable &layout) {
    TemplateWriter out;
    out.Dword(kDialogStyle);
    out.Dword(0);  // extended style
    out.Word(static_cast<WORD>(layout.controlCount));
    out.Word(0);  // x and y: the dialog is centred once it exists
    out.Word(0);
    out.Word(static_cast<WORD>(layout.width));
    out.Word(static_cast<WORD>(layout.height));
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(layout.title);
    out.Word(static_cast<WORD>(layout.fontPoints > 0 ? layout.fontPoints : 9));
    out.Text(layout.font);
    for (int i = 0; i < layout.controlCount; ++i) WriteControl(out, layout.controls[i]);
    return out.Take();
}

}  // namespace rukht::win32_dialogs
#endif
