// The dialog platform: what the dialogs of the front end need from whatever draws them. A
// dialog is a table of controls (DialogTable) plus its logic (DialogLogic); a back end (GTK,
// Win32, or the headless one of the tests) realises the table, runs the dialog modally and
// calls the logic, which speaks to its controls only through this interface, by control id.
// Texts are code page 932 on both sides; a back end converts at its own edge.
#pragma once

#include <cstdint>

#include "platform/message_box.h"

namespace rukht::ui {

// ---- Dialog tables ------------------------------------------------------------------------

enum class ControlKind : uint8_t {
    PushButton,         // caption on it; sends Clicked
    DefaultPushButton,  // the button the Enter key presses
    IconButton,         // push button showing an icon (ControlRow::icon), caption as its text
    CheckBox,           // caption beside it; sends Clicked after its tick has changed
    GroupBox,           // frame with its caption
    Label,              // static text: a caption, or text that the logic sets
    Edit,               // text field; styles: multi-line, read-only, password, digits, centred
    DropDownList,       // list without typing, one entry selected, a value stored per entry
    ItemList,           // list with extended (several) selection, a number stored per entry
    ProgressBar,        // range and position set by the logic
    Icon,               // static icon (ControlRow::icon)
};

// Style bits of ControlRow::style.
constexpr uint32_t kStyleMultiLine = 1u << 0;
constexpr uint32_t kStyleReadOnly = 1u << 1;
constexpr uint32_t kStylePassword = 1u << 2;  // every character shown as "*"
constexpr uint32_t kStyleDigits = 1u << 3;    // only digits may be typed
constexpr uint32_t kStyleCentred = 1u << 4;

// Id of a control that the logic never addresses (labels and group boxes).
constexpr int kNoControlId = -1;

// One control; places are dialog units (x, y, width, height), as in a Win32 dialog template.
// For drop-down lists the height is that of the opened list.
struct ControlRow {
    int id;
    ControlKind kind;
    const char *caption;  // code page 932; null for none
    int x, y, width, height;
    uint32_t style;
    int textLimit;     // edits: at most this many characters; 0 for no limit
    const char *icon;  // Icon and IconButton: resource name ("UPARW"); null otherwise
};

struct DialogTable {
    const char *resource;  // resource name of the dialog ("RukHtComDlg")
    const char *title;     // window title, code page 932
    int width, height;     // dialog units
    const char *font;      // font face, code page 932, and its size in points
    int fontPoints;
    const char *smallIcon;  // resource name of the window's small icon
    const ControlRow *controls;
    int controlCount;
};

// ---- Dialog logic ---------------------------------------------------------------------------

// An open dialog, as the back end knows it (a window handle on Win32).
struct DialogWindow;
using DialogHandle = DialogWindow *;

enum class Notification : uint8_t {
    Clicked,           // push buttons, check boxes; the Enter key (id 1), Escape and the close box (id 2)
    SelectionChanged,  // drop-down lists and item lists, after the user's choice
    DoubleClicked,     // item lists
};

// What a dialog does; the back end calls it on the thread that runs the dialog.
class DialogLogic {
  public:
    virtual ~DialogLogic() = default;
    // Once, when every control of the table exists and before the user can act.
    virtual void Open(DialogHandle dialog) = 0;
    // A command of the control `id`. The Enter key arrives as id 1, Escape and the close box
    // as id 2 (Clicked), whether or not such a button exists.
    virtual void Command(DialogHandle dialog, int id, Notification notification) = 0;
    // The keyboard focus is about to leave control `from` for control `to` (kNoControlId when
    // it leaves the dialog's controls). Returning false keeps the focus where the logic has put
    // it, and the action that moved the focus (a click) does not happen. Only the file settings
    // dialog's item count field uses it (Win32: the field's WM_KILLFOCUS, not passed on).
    virtual bool FocusLeaving(DialogHandle dialog, int from, int to) {
        (void)dialog, (void)from, (void)to;
        return true;
    }
};

// ---- Choosers -------------------------------------------------------------------------------

enum class FileChooserMode : uint8_t {
    Open,              // an existing file; no read-only check box
    Save,              // a file to write; its folder must exist
    SaveAskOverwrite,  // as Save, and asks before an existing file is replaced
};

struct FileChooserRequest {
    FileChooserMode mode;
    // Pairs of description and pattern ("設定ファイル (*.RHS)", "*.RHS"), each ended by a NUL,
    // the list ended by one more NUL; the first pair is selected at the start.
    const char *filters;
    const char *defaultExtension;  // without its dot ("CSV"); empty for none
    const char *initialFolder;
    const char *initialName;  // may be empty
    int resultCapacity;       // the chosen path has at most resultCapacity - 1 bytes
};

struct FolderChooserRequest {
    const char *instruction;    // shown above the folder tree
    const char *initialFolder;  // preselected once the chooser has started
    int resultCapacity;
};

// ---- The platform ---------------------------------------------------------------------------

// Every call names the dialog and, where it applies, the control by id; a control id that the
// dialog does not have is ignored (getters then give empty text, 0, -1 or false).
class DialogPlatform {
  public:
    virtual ~DialogPlatform() = default;

    // Creates the dialog from its table, owned by the window that has the keyboard focus,
    // calls logic.Open, runs it modally until EndDialog, and returns the end value.
    virtual int RunModal(const DialogTable &layout, DialogLogic &logic) = 0;
    virtual void EndDialog(DialogHandle dialog, int value) = 0;
    // Moves the dialog, keeping its size, to the middle of the screen
    // ((screen - dialog) / 2 in both directions) and shows it.
    virtual void CenterDialog(DialogHandle dialog) = 0;
    virtual void SetSmallIcon(DialogHandle dialog, const char *icon) = 0;
    virtual void SetControlIcon(DialogHandle dialog, int id, const char *icon) = 0;

    // Texts of labels, edits, buttons, check boxes.
    virtual void SetText(DialogHandle dialog, int id, const char *text) = 0;
    // At most capacity - 1 bytes and a NUL.
    virtual void GetText(DialogHandle dialog, int id, char *out, int capacity) = 0;
    virtual void SetTextLimit(DialogHandle dialog, int id, int characters) = 0;
    virtual void Enable(DialogHandle dialog, int id, bool enabled) = 0;
    virtual bool IsEnabled(DialogHandle dialog, int id) = 0;
    virtual void SetCheck(DialogHandle dialog, int id, bool checked) = 0;
    virtual bool IsChecked(DialogHandle dialog, int id) = 0;

    // Drop-down lists and item lists: entries of a text and a value each.
    virtual void ClearEntries(DialogHandle dialog, int id) = 0;
    // Inserts before `index` (-1 or past the end: appends); returns the new entry's index.
    virtual int InsertEntry(DialogHandle dialog, int id, int index, const char *text, int32_t value) = 0;
    virtual void DeleteEntry(DialogHandle dialog, int id, int index) = 0;
    virtual int EntryCount(DialogHandle dialog, int id) = 0;
    virtual void GetEntryText(DialogHandle dialog, int id, int index, char *out, int capacity) = 0;
    virtual int32_t EntryValue(DialogHandle dialog, int id, int index) = 0;
    // Drop-down lists: the one selected entry (-1 for none).
    virtual void SelectEntry(DialogHandle dialog, int id, int index) = 0;
    virtual int SelectedEntry(DialogHandle dialog, int id) = 0;
    // Item lists: the selection state of each entry (index -1: every entry). Selection states
    // belong to the entries: inserting or deleting entries keeps the others' states.
    virtual void SetEntrySelected(DialogHandle dialog, int id, int index, bool selected) = 0;
    virtual bool IsEntrySelected(DialogHandle dialog, int id, int index) = 0;

    // Keyboard focus by control id (FocusedControl: kNoControlId for none).
    virtual void SetFocus(DialogHandle dialog, int id) = 0;
    virtual int FocusedControl(DialogHandle dialog) = 0;

    virtual void SetProgressRange(DialogHandle dialog, int id, int low, int high) = 0;
    // A position outside the range shows as its nearer end.
    virtual void SetProgressPosition(DialogHandle dialog, int id, int position) = 0;

    // A modal box titled MessageBoxTitle() ("HT通信"), owned by the active window (or by
    // `dialog` when given); returns kMessageOk or kMessageCancel.
    virtual int ShowMessage(DialogHandle dialog, const char *text, MessageButtons buttons) = 0;
    // The platform's file dialog; true with the full path in out when the user confirmed.
    virtual bool ChooseFile(const FileChooserRequest &request, char *out, int capacity) = 0;
    // The platform's folder browser (file-system folders only, with a field to type one).
    virtual bool ChooseFolder(const FolderChooserRequest &request, char *out, int capacity) = 0;

    // One step of the event loop: handles what is pending (paints, clicks) and returns at once.
    virtual void PumpEvents() = 0;
};

// The platform that the front end's dialogs use now (null: none). The front end sets it for
// the time a dialog runs; tests set the headless one.
DialogPlatform *CurrentPlatform();
void SetCurrentPlatform(DialogPlatform *platform);

}  // namespace rukht::ui
