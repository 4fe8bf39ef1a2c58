// The Win32 dialog platform: each dialog table becomes a dialog made from an in-memory
// template (DialogBoxIndirectParamW), run modally by Windows' own dialog loop. The dialogs are
// Unicode windows: every text goes in and out through the wide functions and messages,
// converted from and to code page 932 with that code page's own table, so that they show the
// same on a system of any ANSI code page. Commands come
// as WM_COMMAND: a button's BN_CLICKED, a list's selection change or double click, and the
// Enter and Escape keys and the close box as IDOK (1) and IDCANCEL (2). Changes made by the
// logic (BM_SETCHECK, CB_SETCURSEL, LB_SETSEL) send no notification, as the dialogs expect.
#if defined(_WIN32)
#include "gui/win32/win32_dialog_window.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "platform/message_box.h"
#include "platform/text_encoding.h"
#include "platform/win32_wide_text.h"
#include "ui/windowing_platform.h"

namespace rukht::win32_dialogs {

// With a capacity of zero or less nothing is written, not even an ending NUL. The test comes
// before the cast, which would turn -1 into a huge size.
void CopyOut(const std::string &cp932, char *out, int capacity) {
    if (capacity > 0) CopyCp932Text(cp932.data(), cp932.size(), out, static_cast<size_t>(capacity));
}

HINSTANCE LibraryModule() {
    HMODULE module = nullptr;
    // The function's own address finds the module that contains it, so templates and icons come
    // from the library and not from the host program. The reference count is left unchanged, so no
    // FreeLibrary is owed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&LibraryModule), &module);
    return module;
}

// LR_SHARED is not passed, so each call makes a new icon that the caller has to destroy; the
// callers here put it in Dialog::icons. Null for a null name or an image that cannot be loaded.
HICON LoadDialogIcon(const char *name, int size) {
    if (name == nullptr) return nullptr;
    return static_cast<HICON>(
        LoadImageW(LibraryModule(), WideText(name).c_str(), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

namespace {

using ui::DialogHandle;
using ui::kNoControlId;

// What a running dialog keeps, at DWLP_USER of its window.
struct Dialog {
    // Both pointers are borrowed from RunModal's caller, which waits in RunModal for as long as
    // the window exists.
    const ui::DialogTable *layout = nullptr;
    ui::DialogLogic *logic = nullptr;
    // Null until WM_INITDIALOG stores the window here.
    HWND window = nullptr;
    bool askingFocus = false;  // FocusLeaving is being asked: no second question meanwhile
    // Controls and the title bar use these handles without owning them, so an icon replaced by
    // SetControlIcon also stays here until WM_DESTROY.
    std::vector<HICON> icons;  // destroyed with the dialog
};

// The open dialogs, the innermost last: WM_INITDIALOG appends, WM_DESTROY removes. The last one
// owns new boxes and has its keys handled by PumpEvents.
std::vector<HWND> &OpenDialogs() {
    static std::vector<HWND> dialogs;
    return dialogs;
}

HWND WindowOf(DialogHandle handle) { return reinterpret_cast<HWND>(handle); }
DialogHandle HandleOf(HWND window) { return reinterpret_cast<DialogHandle>(window); }
// Null until WM_INITDIALOG has stored the pointer; Windows sends a dialog some messages, such as
// WM_SETFONT, before that.
Dialog *DialogOf(HWND window) { return reinterpret_cast<Dialog *>(GetWindowLongPtrW(window, DWLP_USER)); }

// Null for a null handle, for kNoControlId and for an id the dialog does not have. The platform's
// methods then do nothing or return their empty value.
HWND Control(DialogHandle handle, int id) {
    HWND window = WindowOf(handle);
    return window != nullptr && id != kNoControlId ? GetDlgItem(window, id) : nullptr;
}

// A linear search; if two rows share an id, the first one counts.
const ui::ControlRow *RowOf(const Dialog &dialog, int id) {
    for (int i = 0; i < dialog.layout->controlCount; ++i)
        if (dialog.layout->controls[i].id == id) return &dialog.layout->controls[i];
    return nullptr;
}

// The kind comes from the dialog table, not from the window's class. List box and combo box
// messages have meaning only for their own class, so the entry methods ask here to choose between
// the LB_ and CB_ forms.
bool IsKind(DialogHandle handle, int id, ui::ControlKind kind) {
    Dialog *dialog = DialogOf(WindowOf(handle));
    const ui::ControlRow *control = dialog ? RowOf(*dialog, id) : nullptr;
    return control != nullptr && control->kind == kind;
}

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One more than the length, for the NUL that GetWindowTextW writes. The length may be reported
    // larger than the text is, so the string is afterwards cut to the count really copied.
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return Cp932Text(text);
}

// The owner of a new dialog or box: the top-level window of whatever has the keyboard focus.
HWND FocusedOwner() {
    if (HWND focus = GetFocus()) return GetAncestor(focus, GA_ROOT);
    // GetFocus and GetActiveWindow see only the calling thread's windows. When both give null, the
    // new dialog has no owner.
    return GetActiveWindow();
}

int IdOf(HWND control) {
    const int id = control ? GetDlgCtrlID(control) : 0;
    // 0 is GetDlgCtrlID's failure and 0xFFFF is -1 in a template's 16-bit id; neither names a
    // control.
    return id == 0 || id == 0xFFFF ? kNoControlId : id;
}

// Edits ask the logic before the focus leaves them; a refusal keeps the focus where the logic
// put it and the message is not passed on, so the click that moved the focus does not happen.
LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    if (message == WM_KILLFOCUS) {
        Dialog *dialog = reinterpret_cast<Dialog *>(data);
        HWND to = reinterpret_cast<HWND>(wParam);
        // The logic may move the focus or show a box while it answers, which sends WM_KILLFOCUS
        // again. The flag belongs to the dialog, so such a nested message from any of its edits
        // goes straight to the default handling.
        if (!dialog->askingFocus) {
            dialog->askingFocus = true;
            // A focus that goes to another window, or to none, is reported to the logic as
            // kNoControlId.
            const int toId = to != nullptr && IsChild(dialog->window, to) ? IdOf(to) : kNoControlId;
            const bool may = dialog->logic->FocusLeaving(HandleOf(dialog->window), IdOf(edit), toId);
            dialog->askingFocus = false;
            if (!may) {
                ReleaseCapture();
                return 0;
            }
        }
    }
    // WM_NCDESTROY is the last message a window gets. The hook is removed with the same procedure
    // and id 1 that PrepareControls used, and the message is still passed on.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, EditProc, 1);
    return DefSubclassProc(edit, message, wParam, lParam);
}

// Runs before the logic's Open, so that text limits, focus hooks and the table's icons are in
// place when the logic first touches a control.
void PrepareControls(Dialog &dialog) {
    for (int i = 0; i < dialog.layout->controlCount; ++i) {
        const ui::ControlRow &row = dialog.layout->controls[i];
        // A row without an id cannot be looked up among the window's children, so it gets no
        // limit, hook or icon here.
        HWND control = row.id == kNoControlId ? nullptr : GetDlgItem(dialog.window, row.id);
        if (control == nullptr) continue;
        if (row.kind == ui::ControlKind::Edit) {
            if (row.textLimit > 0) SendMessageW(control, EM_SETLIMITTEXT, row.textLimit, 0);
            // The Dialog passed as data lives in RunModal's frame, which outlasts the window and
            // therefore the hook.
            SetWindowSubclass(control, EditProc, 1, reinterpret_cast<DWORD_PTR>(&dialog));
        }
        if (row.icon == nullptr) continue;
        RECT place{0, 0, row.width, row.height};
        // Table sizes are in dialog units; this turns them into pixels for the dialog's font.
        MapDialogRect(dialog.window, &place);
        // The smaller side, at most 36, less a margin of 4, picks the image: 40 by 28 pixels gives
        // 28 - 4 = 24 and the 32 pixel icon, 20 by 20 gives 16 and the 16 pixel one.
        const int size = std::max(8, std::min<int>({place.right, place.bottom, 36}) - 4);
        HICON icon = LoadDialogIcon(row.icon, size >= 24 ? 32 : 16);
        if (icon == nullptr) continue;
        dialog.icons.push_back(icon);
        // Static controls take an icon by STM_SETICON, buttons by BM_SETIMAGE.
        if (row.kind == ui::ControlKind::Icon) SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        else SendMessageW(control, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    }
}

// Escape, the close box and a click of button 2 are command 2, which a disabled button 2
// refuses.
bool CancelRefused(HWND window) {
    HWND cancel = GetDlgItem(window, IDCANCEL);
    // A dialog that has no button 2 refuses nothing, so Escape and the close box still reach its
    // logic.
    return cancel != nullptr && !IsWindowEnabled(cancel);
}

void Command(Dialog &dialog, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    const DialogHandle handle = HandleOf(dialog.window);
    const ui::ControlRow *control = RowOf(dialog, id);
    if (lParam == 0 || control == nullptr) {  // a key (Enter, Escape) rather than a control
        if (id == IDCANCEL && CancelRefused(dialog.window)) return;
        // Without a control behind it, only command 1 or 2 is passed on; any other id is dropped.
        if (id == IDOK || id == IDCANCEL) dialog.logic->Command(handle, id, ui::Notification::Clicked);
        return;
    }
    // The kind has to be settled before the code is read, because the numbers overlap: 1 is
    // CBN_SELCHANGE for a drop-down and LBN_SELCHANGE for a list, while BN_CLICKED is 0. Codes not
    // named here are ignored.
    switch (control->kind) {
    case ui::ControlKind::PushButton:
    case ui::ControlKind::DefaultPushButton:
    case ui::ControlKind::IconButton:
    case ui::ControlKind::CheckBox:
        if (code == BN_CLICKED) dialog.logic->Command(handle, id, ui::Notification::Clicked);
        break;
    case ui::ControlKind::DropDownList:
        if (code == CBN_SELCHANGE) dialog.logic->Command(handle, id, ui::Notification::SelectionChanged);
        break;
    case ui::ControlKind::ItemList:
        if (code == LBN_SELCHANGE) dialog.logic->Command(handle, id, ui::Notification::SelectionChanged);
        if (code == LBN_DBLCLK) dialog.logic->Command(handle, id, ui::Notification::DoubleClicked);
        break;
    default: break;
    }
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        Dialog *dialog = reinterpret_cast<Dialog *>(lParam);
        dialog->window = window;
        // The order matters: the platform's methods find the Dialog through this pointer, and a
        // box shown from within Open takes its owner from OpenDialogs, so both are set before the
        // logic runs.
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
        OpenDialogs().push_back(window);
        PrepareControls(*dialog);
        dialog->logic->Open(HandleOf(window));
        // TRUE would make Windows move the focus to a default control.
        return FALSE;  // the logic has set the focus
    }
    Dialog *dialog = DialogOf(window);
    // Messages that come before WM_INITDIALOG have no Dialog yet and get the default handling.
    if (dialog == nullptr) return FALSE;
    switch (message) {
    case WM_COMMAND: Command(*dialog, wParam, lParam); return TRUE;
    case WM_CLOSE:
        // The close box only sends command 2; the window stays until the logic calls EndDialog.
        if (!CancelRefused(window)) dialog->logic->Command(HandleOf(window), IDCANCEL, ui::Notification::Clicked);
        return TRUE;
    case WM_DESTROY: {
        auto &open = OpenDialogs();
        open.erase(std::remove(open.begin(), open.end(), window), open.end());
        for (HICON icon : dialog->icons) DestroyIcon(icon);
        dialog->icons.clear();
        return FALSE;
    }
    default: return FALSE;
    }
}

class Win32DialogPlatform final : public ui::DialogPlatform {
  public:
    // Blocks until the dialog has ended and returns the value given to EndDialog, or -1 when
    // Windows could not create the dialog. The state is local to the call, so the logic can run a
    // further dialog from inside this one.
    int RunModal(const ui::DialogTable &layout, ui::DialogLogic &logic) override {
        const std::vector<WORD> dialogTemplate = BuildDialogTemplate(layout);
        Dialog dialog;
        dialog.layout = &layout;
        dialog.logic = &logic;
        const INT_PTR end = DialogBoxIndirectParamW(LibraryModule(),
                                                    reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()),
                                                    FocusedOwner(), DialogProc, reinterpret_cast<LPARAM>(&dialog));
        return static_cast<int>(end);
    }

    // Windows' EndDialog only marks the dialog as ended; the window is destroyed after the running
    // message handler returns, so the handle remains valid until then.
    void EndDialog(DialogHandle handle, int value) override { ::EndDialog(WindowOf(handle), value); }

    void CenterDialog(DialogHandle handle) override {
        HWND window = WindowOf(handle);
        RECT place;
        GetWindowRect(window, &place);
        const int width = place.right - place.left, height = place.bottom - place.top;
        // Centred on the primary screen: 400 pixels wide on a screen of 1920 gives a left edge of
        // (1920 - 400) / 2 = 760. The two zeros are a size that SWP_NOSIZE ignores.
        SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(window, SW_SHOW);
    }

    void SetSmallIcon(DialogHandle handle, const char *icon) override {
        Dialog *dialog = DialogOf(WindowOf(handle));
        HICON image = LoadDialogIcon(icon, GetSystemMetrics(SM_CXSMICON));
        if (dialog == nullptr || image == nullptr) return;
        // WM_SETICON does not hand over ownership, so the dialog keeps the handle to destroy it at
        // its end.
        dialog->icons.push_back(image);
        SendMessageW(WindowOf(handle), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(image));
    }

    void SetControlIcon(DialogHandle handle, int id, const char *icon) override {
        Dialog *dialog = DialogOf(WindowOf(handle));
        HWND control = Control(handle, id);
        if (dialog == nullptr || control == nullptr) return;
        RECT place;
        GetClientRect(control, &place);
        // The client area is already in pixels and starts at 0, so right and bottom are its width
        // and height. The limit of 28 matches PrepareControls, where 28 - 4 reaches 24.
        HICON image = LoadDialogIcon(icon, std::min<int>(place.right, place.bottom) >= 28 ? 32 : 16);
        if (image == nullptr) return;
        dialog->icons.push_back(image);
        if (IsKind(handle, id, ui::ControlKind::Icon))
            SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(image), 0);
        else SendMessageW(control, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(image));
    }

    void SetText(DialogHandle handle, int id, const char *text) override {
        if (HWND control = Control(handle, id)) SetWindowTextW(control, WideText(text).c_str());
    }

    void GetText(DialogHandle handle, int id, char *out, int capacity) override {
        HWND control = Control(handle, id);
        // A missing control gives the empty text.
        CopyOut(control ? WindowText(control) : std::string(), out, capacity);
    }

    void SetTextLimit(DialogHandle handle, int id, int characters) override {
        // Windows takes 0 as no particular limit and allows its maximum, so zero and negative
        // values lift the limit. The count is in UTF-16 units, not code page 932 bytes.
        if (HWND control = Control(handle, id)) SendMessageW(control, EM_SETLIMITTEXT, std::max(0, characters), 0);
    }

    void Enable(DialogHandle handle, int id, bool enabled) override {
        if (HWND control = Control(handle, id)) EnableWindow(control, enabled);
    }

    bool IsEnabled(DialogHandle handle, int id) override {
        HWND control = Control(handle, id);
        return control != nullptr && IsWindowEnabled(control);
    }

    void SetCheck(DialogHandle handle, int id, bool checked) override {
        if (HWND control = Control(handle, id))
            SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    bool IsChecked(DialogHandle handle, int id) override {
        HWND control = Control(handle, id);
        return control != nullptr && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    void ClearEntries(DialogHandle handle, int id) override {
        if (HWND control = Control(handle, id))
            SendMessageW(control, IsList(handle, id) ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
    }

    int InsertEntry(DialogHandle handle, int id, int index, const char *text, int32_t value) override {
        HWND control = Control(handle, id);
        if (control == nullptr) return -1;
        const bool list = IsList(handle, id);
        const int count = EntryCount(handle, id);
        // An index outside the entries appends: with 3 entries, -1 and 7 both become 3. The
        // INSERTSTRING messages never sort, so the entry stays at the place asked for.
        const int at = index < 0 || index > count ? count : index;
        const std::wstring wide = WideText(text);
        const LRESULT made = SendMessageW(control, list ? LB_INSERTSTRING : CB_INSERTSTRING, at,
                                          reinterpret_cast<LPARAM>(wide.c_str()));
        // Both the general error (-1) and lack of space (-2) are negative.
        if (made < 0) return -1;
        // The value is kept as the entry's item data and so moves with it when other entries come
        // and go. EntryValue casts it back to 32 bits, so negative values survive.
        SendMessageW(control, list ? LB_SETITEMDATA : CB_SETITEMDATA, made, static_cast<LPARAM>(value));
        return static_cast<int>(made);
    }

    void DeleteEntry(DialogHandle handle, int id, int index) override {
        HWND control = Control(handle, id);
        if (control == nullptr || index < 0 || index >= EntryCount(handle, id)) return;
        SendMessageW(control, IsList(handle, id) ? LB_DELETESTRING : CB_DELETESTRING, index, 0);
    }

    int EntryCount(DialogHandle handle, int id) override {
        HWND control = Control(handle, id);
        // For any other kind of control the count is 0, so the methods that check an index against
        // it refuse every index there.
        if (control == nullptr || !HasEntries(handle, id)) return 0;
        return static_cast<int>(
            std::max<LRESULT>(0, SendMessageW(control, IsList(handle, id) ? LB_GETCOUNT : CB_GETCOUNT, 0, 0)));
    }

    void GetEntryText(DialogHandle handle, int id, int index, char *out, int capacity) override {
        HWND control = Control(handle, id);
        std::string text;
        // An index out of range leaves the text empty.
        if (control != nullptr && index >= 0 && index < EntryCount(handle, id)) {
            const bool list = IsList(handle, id);
            const LRESULT length = SendMessageW(control, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, index, 0);
            // The reported length leaves out the NUL, hence one more. An error is negative and is
            // clamped to 0, here and for the copied count.
            std::wstring wide(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
            const LRESULT got = SendMessageW(control, list ? LB_GETTEXT : CB_GETLBTEXT, index,
                                             reinterpret_cast<LPARAM>(wide.data()));
            wide.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
            text = Cp932Text(wide);
        }
        CopyOut(text, out, capacity);
    }

    int32_t EntryValue(DialogHandle handle, int id, int index) override {
        HWND control = Control(handle, id);
        // A -1 can also be a value that was stored, so it does not by itself prove that the entry
        // is missing.
        if (control == nullptr || index < 0 || index >= EntryCount(handle, id)) return -1;
        return static_cast<int32_t>(
            SendMessageW(control, IsList(handle, id) ? LB_GETITEMDATA : CB_GETITEMDATA, index, 0));
    }

    void SelectEntry(DialogHandle handle, int id, int index) override {
        HWND control = Control(handle, id);
        if (control == nullptr || !IsKind(handle, id, ui::ControlKind::DropDownList)) return;
        // -1 clears the selection, and an index past the end does the same: with 3 entries, index
        // 3 becomes -1.
        SendMessageW(control, CB_SETCURSEL, index < EntryCount(handle, id) ? index : -1, 0);
    }

    int SelectedEntry(DialogHandle handle, int id) override {
        HWND control = Control(handle, id);
        if (control == nullptr || !IsKind(handle, id, ui::ControlKind::DropDownList)) return -1;
        return static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
    }

    void SetEntrySelected(DialogHandle handle, int id, int index, bool selected) override {
        HWND control = Control(handle, id);
        if (control == nullptr || !IsList(handle, id)) return;
        // -1 is let through because LB_SETSEL applies it to all entries at once.
        if (index < -1 || index >= EntryCount(handle, id)) return;
        SendMessageW(control, LB_SETSEL, selected, index);
    }

    bool IsEntrySelected(DialogHandle handle, int id, int index) override {
        HWND control = Control(handle, id);
        if (control == nullptr || !IsList(handle, id) || index < 0 || index >= EntryCount(handle, id)) return false;
        // LB_GETSEL gives a positive number for a selected entry, 0 for an unselected one and -1
        // on error.
        return SendMessageW(control, LB_GETSEL, index, 0) > 0;
    }

    void SetFocus(DialogHandle handle, int id) override {
        // Sent to the dialog rather than calling Windows' SetFocus, so that the dialog manager
        // also updates the default button; TRUE says that wParam is a window. When an edit loses
        // the focus this way, EditProc asks the logic about it as it does for the user.
        if (HWND control = Control(handle, id))
            SendMessageW(WindowOf(handle), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    }

    int FocusedControl(DialogHandle handle) override {
        HWND focus = GetFocus();
        // The focus may lie in a window inside a control, so the search climbs to the dialog's
        // direct child, which carries the id. IsChild guarantees that the climb meets the dialog.
        if (focus == nullptr || !IsChild(WindowOf(handle), focus)) return kNoControlId;
        while (GetParent(focus) != WindowOf(handle)) focus = GetParent(focus);
        return IdOf(focus);
    }

    void SetProgressRange(DialogHandle handle, int id, int low, int high) override {
        // A high end below the low one is raised to it, leaving a range of one value.
        if (HWND control = Control(handle, id)) SendMessageW(control, PBM_SETRANGE32, low, std::max(low, high));
    }

    void SetProgressPosition(DialogHandle handle, int id, int position) override {
        HWND control = Control(handle, id);
        if (control == nullptr) return;
        // TRUE asks for the low end of the range, FALSE for the high end.
        const int low = static_cast<int>(SendMessageW(control, PBM_GETRANGE, TRUE, 0));
        const int high = static_cast<int>(SendMessageW(control, PBM_GETRANGE, FALSE, 0));
        // std::clamp needs its bounds in order, hence the max. In a range of 0 to 100, position
        // 130 becomes 100.
        SendMessageW(control, PBM_SETPOS, std::clamp(position, low, std::max(low, high)), 0);
    }

    int ShowMessage(DialogHandle handle, const char *text, MessageButtons buttons) override {
        // Without a dialog handle the box belongs to the innermost open dialog or, if none is
        // open, to the window with the focus.
        HWND owner = handle ? WindowOf(handle) : OwnerOfBoxes();
        const UINT style = buttons == MessageButtons::OkCancel ? MB_OKCANCEL : MB_OK;
        const int pressed = MessageBoxW(owner, WideText(text).c_str(), WideText(MessageBoxTitle()).c_str(),
                                        style | MB_ICONINFORMATION);
        return pressed == IDCANCEL ? kMessageCancel : kMessageOk;
    }

    bool ChooseFile(const ui::FileChooserRequest &request, char *out, int capacity) override {
        return RunFileChooser(OwnerOfBoxes(), request, out, capacity);
    }

    bool ChooseFolder(const ui::FolderChooserRequest &request, char *out, int capacity) override {
        return RunFolderChooser(OwnerOfBoxes(), request, out, capacity);
    }

    // What is pending for this thread, with the keys of the dialog on top handled as in its
    // own loop (Tab, Enter, Escape).
    void PumpEvents() override {
        MSG message;
        // Does not wait: it returns once the queue is empty. The handlers run inside this call, so
        // the logic can receive a Command while its own call to PumpEvents has not yet returned.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // IsDialogMessageW has already dispatched a message it accepts, so that message must
            // not be dispatched again. The list is read anew each time because a message may open
            // or close a dialog.
            if (!OpenDialogs().empty() && IsDialogMessageW(OpenDialogs().back(), &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

  private:
    static bool IsList(DialogHandle handle, int id) { return IsKind(handle, id, ui::ControlKind::ItemList); }
    static bool HasEntries(DialogHandle handle, int id) {
        return IsList(handle, id) || IsKind(handle, id, ui::ControlKind::DropDownList);
    }
    static HWND OwnerOfBoxes() { return OpenDialogs().empty() ? FocusedOwner() : OpenDialogs().back(); }
};

}  // namespace
}  // namespace rukht::win32_dialogs

namespace rukht::ui {

DialogPlatform *StartWindowingPlatform() {
    // The progress bar's window class has to be registered before a template uses it, since a
    // dialog with a control of an unknown class cannot be created.
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    if (!InitCommonControlsEx(&classes)) return nullptr;
    // The caller owns the platform and gives it back to StopWindowingPlatform. The object has no
    // fields: the state of a dialog lives in RunModal's frame and in OpenDialogs.
    return new win32_dialogs::Win32DialogPlatform();
}

void StopWindowingPlatform(DialogPlatform *platform) { delete platform; }

}  // namespace rukht::ui
#endif
