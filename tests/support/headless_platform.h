// The headless dialog platform: dialogs without a display, driven by a scripted user. Tests
// open a dialog through the front end; when it has opened, the user's onDialog acts on it as a
// person would (choose an entry, type, press, leave a field, double-click, close) and reads
// what every control shows. Message boxes, choosers and the event loop ask the user too.
//
//   HeadlessPlatform platform;           // current platform while alive
//   platform.user.onDialog = [](HeadlessDialog &d) { d.Press(1035); ... };
//   platform.user.onMessage = [](const std::string &text, rukht::MessageButtons) { return 1; };
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/dialog_platform.h"

namespace rukht::ui {

class HeadlessPlatform;

// One open dialog as the test sees it. Texts are code page 932.
class HeadlessDialog {
  public:
    const DialogTable &layout() const { return *layout_; }
    std::string resource() const { return layout_->resource; }
    bool Ended() const { return ended_; }
    int EndValue() const { return endValue_; }

    // ---- What the controls show
    bool Has(int id) const;
    std::string Text(int id) const;
    bool Enabled(int id) const;
    bool Checked(int id) const;
    std::vector<std::string> Entries(int id) const;
    std::vector<int32_t> EntryValues(int id) const;
    int Selected(int id) const;                      // drop-down lists
    std::string SelectedText(int id) const;          // drop-down lists; empty for none
    std::vector<int> SelectedEntries(int id) const;  // item lists
    int Focus() const { return focus_; }
    int Progress(int id) const;  // as shown: clamped to the range
    std::string SmallIcon() const { return smallIcon_; }
    std::string ControlIcon(int id) const;
    int TextLimit(int id) const;
    bool Centred() const { return centred_; }

    // ---- What a user does. Every action on a disabled control, or one that the focus cannot
    // reach, does nothing and returns false.
    // Moves the focus onto the control (as a click or the Tab key does); false when the logic
    // kept it where it was.
    bool FocusOn(int id);
    // Clicks a button or a check box (a check box's tick changes first).
    bool Press(int id);
    // Types into an edit: focus, then the text replaces the old one (cut at the limit; an edit of
    // digits takes digits only).
    bool Type(int id, const std::string &text);
    // Chooses the entry of a drop-down list by index or by its text.
    bool Choose(int id, int index);
    bool Choose(int id, const std::string &text);
    // Item lists: selects exactly these entries (a selection change).
    bool SelectOnly(int id, const std::vector<int> &indices);
    bool DoubleClick(int id, int index);
    void PressEnter();
    void PressEscape();  // also the close box

  private:
    friend class HeadlessPlatform;
    struct Entry {
        std::string text;
        int32_t value;
        bool selected;
    };
    struct Control {
        const ControlRow *layout;
        std::string text;
        bool enabled = true;
        bool checked = false;
        std::vector<Entry> entries;
        int selected = -1;
        int low = 0, high = 100, position = 0;
        int limit = 0;
        std::string icon;
    };
    Control *Find(int id);
    const Control *Find(int id) const;
    bool Reachable(int id) const;

    HeadlessPlatform *platform_ = nullptr;
    const DialogTable *layout_ = nullptr;
    DialogLogic *logic_ = nullptr;
    std::map<int, Control> controls_;
    int focus_ = kNoControlId;
    bool ended_ = false;
    int endValue_ = 0;
    bool centred_ = false;
    std::string smallIcon_;
};

struct ShownMessage {
    std::string dialog;  // resource of the dialog that was on top, empty for none
    std::string text;
    MessageButtons buttons;
};

class HeadlessPlatform : public DialogPlatform {
  public:
    // The user's side; every hook may be left empty.
    struct User {
        // Called once a dialog has opened (after its logic's Open) and has not ended yet. When
        // it returns and the dialog is still open, Escape is pressed; if that does not end the
        // dialog either, it ends with -1.
        std::function<void(HeadlessDialog &)> onDialog;
        // Answer to a message box; none: OK.
        std::function<int(const ShownMessage &)> onMessage;
        // The file chooser: true and a path to confirm; none: cancelled.
        std::function<bool(const FileChooserRequest &, std::string *)> onChooseFile;
        std::function<bool(const FolderChooserRequest &, std::string *)> onChooseFolder;
        // A step of the event loop while a dialog is open (as during a run), with the dialog on top.
        std::function<void(HeadlessDialog &)> onPump;
    };
    User user;
    std::vector<ShownMessage> messages;  // every box shown, in order
    std::vector<std::string> opened;     // resources of the dialogs opened, in order

    // Installs itself as the current platform; the previous one comes back on destruction.
    HeadlessPlatform();
    ~HeadlessPlatform() override;
    HeadlessPlatform(const HeadlessPlatform &) = delete;
    HeadlessPlatform &operator=(const HeadlessPlatform &) = delete;

    // The dialog on top, or null.
    HeadlessDialog *Top();

    int RunModal(const DialogTable &layout, DialogLogic &logic) override;
    void EndDialog(DialogHandle dialog, int value) override;
    void CenterDialog(DialogHandle dialog) override;
    void SetSmallIcon(DialogHandle dialog, const char *icon) override;
    void SetControlIcon(DialogHandle dialog, int id, const char *icon) override;
    void SetText(DialogHandle dialog, int id, const char *text) override;
    void GetText(DialogHandle dialog, int id, char *out, int capacity) override;
    void SetTextLimit(DialogHandle dialog, int id, int characters) override;
    void Enable(DialogHandle dialog, int id, bool enabled) override;
    bool IsEnabled(DialogHandle dialog, int id) override;
    void SetCheck(DialogHandle dialog, int id, bool checked) override;
    bool IsChecked(DialogHandle dialog, int id) override;
    void ClearEntries(DialogHandle dialog, int id) override;
    int InsertEntry(DialogHandle dialog, int id, int index, const char *text, int32_t value) override;
    void DeleteEntry(DialogHandle dialog, int id, int index) override;
    int EntryCount(DialogHandle dialog, int id) override;
    void GetEntryText(DialogHandle dialog, int id, int index, char *out, int capacity) override;
    int32_t EntryValue(DialogHandle dialog, int id, int index) override;
    void SelectEntry(DialogHandle dialog, int id, int index) override;
    int SelectedEntry(DialogHandle dialog, int id) override;
    void SetEntrySelected(DialogHandle dialog, int id, int index, bool selected) override;
    bool IsEntrySelected(DialogHandle dialog, int id, int index) override;
    void SetFocus(DialogHandle dialog, int id) override;
    int FocusedControl(DialogHandle dialog) override;
    void SetProgressRange(DialogHandle dialog, int id, int low, int high) override;
    void SetProgressPosition(DialogHandle dialog, int id, int position) override;
    int ShowMessage(DialogHandle dialog, const char *text, MessageButtons buttons) override;
    bool ChooseFile(const FileChooserRequest &request, char *out, int capacity) override;
    bool ChooseFolder(const FolderChooserRequest &request, char *out, int capacity) override;
    void PumpEvents() override;

  private:
    std::vector<HeadlessDialog *> stack_;
    DialogPlatform *previous_;
    bool inPump_ = false;
};

}  // namespace rukht::ui
