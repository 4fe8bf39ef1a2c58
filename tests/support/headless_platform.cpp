// The headless dialog platform: every control is a record in memory, every modal dialog a
// call of the scripted user, every box and chooser a question to it.
#include "support/headless_platform.h"

#include <algorithm>
#include <cstring>

#include "platform/text_encoding.h"
#include "ui/control_ids.h"

namespace rukht::ui {
namespace {

HeadlessDialog *DialogOf(DialogHandle handle) { return reinterpret_cast<HeadlessDialog *>(handle); }
DialogHandle HandleOf(HeadlessDialog *dialog) { return reinterpret_cast<DialogHandle>(dialog); }

void CopyOut(const std::string &text, char *out, int capacity) {
    if (out == nullptr || capacity <= 0) return;
    size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// The first `characters` characters of a code page 932 text.
std::string CutToCharacters(const std::string &text, int characters) {
    if (characters <= 0) return text;
    size_t i = 0;
    for (int count = 0; i < text.size() && count < characters; ++count)
        i += Cp932CharacterLength(text.data(), i, text.size());
    return text.substr(0, i);
}

bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::Label && kind != ControlKind::GroupBox && kind != ControlKind::ProgressBar &&
           kind != ControlKind::Icon;
}

}  // namespace

// ---- HeadlessDialog: reading -----------------------------------------------------------------

HeadlessDialog::Control *HeadlessDialog::Find(int id) {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}
const HeadlessDialog::Control *HeadlessDialog::Find(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

bool HeadlessDialog::Has(int id) const { return Find(id) != nullptr; }
std::string HeadlessDialog::Text(int id) const { return Find(id) ? Find(id)->text : std::string(); }
bool HeadlessDialog::Enabled(int id) const { return Find(id) && Find(id)->enabled; }
bool HeadlessDialog::Checked(int id) const { return Find(id) && Find(id)->checked; }
int HeadlessDialog::Selected(int id) const { return Find(id) ? Find(id)->selected : -1; }
int HeadlessDialog::TextLimit(int id) const { return Find(id) ? Find(id)->limit : 0; }
std::string HeadlessDialog::ControlIcon(int id) const { return Find(id) ? Find(id)->icon : std::string(); }

std::vector<std::string> HeadlessDialog::Entries(int id) const {
    std::vector<std::string> texts;
    if (const Control *control = Find(id))
        for (const Entry &entry : control->entries) texts.push_back(entry.text);
    return texts;
}

std::vector<int32_t> HeadlessDialog::EntryValues(int id) const {
    std::vector<int32_t> values;
    if (const Control *control = Find(id))
        for (const Entry &entry : control->entries) values.push_back(entry.value);
    return values;
}

std::string HeadlessDialog::SelectedText(int id) const {
    const Control *control = Find(id);
    if (!control || control->selected < 0 || control->selected >= static_cast<int>(control->entries.size())) return {};
    return control->entries[control->selected].text;
}

std::vector<int> HeadlessDialog::SelectedEntries(int id) const {
    std::vector<int> indices;
    if (const Control *control = Find(id))
        for (size_t i = 0; i < control->entries.size(); ++i)
            if (control->entries[i].selected) indices.push_back(static_cast<int>(i));
    return indices;
}

int HeadlessDialog::Progress(int id) const {
    const Control *control = Find(id);
    if (!control) return 0;
    return std::clamp(control->position, control->low, std::max(control->low, control->high));
}

// ---- HeadlessDialog: acting ------------------------------------------------------------------

bool HeadlessDialog::Reachable(int id) const {
    const Control *control = Find(id);
    return !ended_ && control && control->enabled && TakesFocus(control->layout->kind);
}

bool HeadlessDialog::FocusOn(int id) {
    if (!Reachable(id)) return false;
    if (focus_ == id) return true;
    if (focus_ != kNoControlId && !logic_->FocusLeaving(HandleOf(this), focus_, id)) return false;
    focus_ = id;
    return true;
}

bool HeadlessDialog::Press(int id) {
    if (!FocusOn(id)) return false;
    Control *control = Find(id);
    if (control->layout->kind == ControlKind::CheckBox) control->checked = !control->checked;
    logic_->Command(HandleOf(this), id, Notification::Clicked);
    return true;
}

bool HeadlessDialog::Type(int id, const std::string &text) {
    if (!FocusOn(id)) return false;
    Control *control = Find(id);
    if (control->layout->kind != ControlKind::Edit || (control->layout->style & kStyleReadOnly)) return false;
    std::string typed = text;
    if (control->layout->style & kStyleDigits)
        typed.erase(std::remove_if(typed.begin(), typed.end(), [](char c) { return c < '0' || c > '9'; }), typed.end());
    control->text = CutToCharacters(typed, control->limit);
    return true;
}

bool HeadlessDialog::Choose(int id, int index) {
    if (!FocusOn(id)) return false;
    Control *control = Find(id);
    if (index < 0 || index >= static_cast<int>(control->entries.size())) return false;
    control->selected = index;
    logic_->Command(HandleOf(this), id, Notification::SelectionChanged);
    return true;
}

bool HeadlessDialog::Choose(int id, const std::string &text) {
    std::vector<std::string> texts = Entries(id);
    auto it = std::find(texts.begin(), texts.end(), text);
    if (it == texts.end()) return false;
    return Choose(id, static_cast<int>(it - texts.begin()));
}

bool HeadlessDialog::SelectOnly(int id, const std::vector<int> &indices) {
    if (!FocusOn(id)) return false;
    Control *control = Find(id);
    for (size_t i = 0; i < control->entries.size(); ++i)
        control->entries[i].selected = std::find(indices.begin(), indices.end(), static_cast<int>(i)) != indices.end();
    logic_->Command(HandleOf(this), id, Notification::SelectionChanged);
    return true;
}

bool HeadlessDialog::DoubleClick(int id, int index) {
    if (!SelectOnly(id, {index})) return false;
    if (!ended_) logic_->Command(HandleOf(this), id, Notification::DoubleClicked);
    return true;
}

void HeadlessDialog::PressEnter() {
    if (!ended_) logic_->Command(HandleOf(this), kEnterCommand, Notification::Clicked);
}

// Escape and the close box send command 2, which a disabled button 2 refuses.
void HeadlessDialog::PressEscape() {
    if (ended_) return;
    const Control *button = Find(kCloseCommand);
    if (button && !button->enabled) return;
    logic_->Command(HandleOf(this), kCloseCommand, Notification::Clicked);
}

// ---- HeadlessPlatform ------------------------------------------------------------------------

HeadlessPlatform::HeadlessPlatform() : previous_(CurrentPlatform()) { SetCurrentPlatform(this); }
HeadlessPlatform::~HeadlessPlatform() { SetCurrentPlatform(previous_); }

HeadlessDialog *HeadlessPlatform::Top() { return stack_.empty() ? nullptr : stack_.back(); }

int HeadlessPlatform::RunModal(const DialogTable &layout, DialogLogic &logic) {
    HeadlessDialog dialog;
    dialog.platform_ = this;
    dialog.layout_ = &layout;
    dialog.logic_ = &logic;
    for (int i = 0; i < layout.controlCount; ++i) {
        const ControlRow &control = layout.controls[i];
        if (control.id == kNoControlId) continue;
        HeadlessDialog::Control state;
        state.layout = &control;
        state.text = control.caption ? control.caption : "";
        state.limit = control.textLimit;
        dialog.controls_[control.id] = state;
    }
    for (int i = 0; i < layout.controlCount && dialog.focus_ == kNoControlId; ++i)
        if (layout.controls[i].id != kNoControlId && TakesFocus(layout.controls[i].kind))
            dialog.focus_ = layout.controls[i].id;
    stack_.push_back(&dialog);
    opened.push_back(layout.resource);
    logic.Open(HandleOf(&dialog));
    if (!dialog.ended_ && user.onDialog) user.onDialog(dialog);
    if (!dialog.ended_) dialog.PressEscape();
    if (!dialog.ended_) {
        dialog.ended_ = true;
        dialog.endValue_ = -1;
    }
    stack_.pop_back();
    return dialog.endValue_;
}

void HeadlessPlatform::EndDialog(DialogHandle handle, int value) {
    HeadlessDialog *dialog = DialogOf(handle);
    dialog->ended_ = true;
    dialog->endValue_ = value;
}

void HeadlessPlatform::CenterDialog(DialogHandle handle) { DialogOf(handle)->centred_ = true; }
void HeadlessPlatform::SetSmallIcon(DialogHandle handle, const char *icon) {
    DialogOf(handle)->smallIcon_ = icon ? icon : "";
}

void HeadlessPlatform::SetControlIcon(DialogHandle handle, int id, const char *icon) {
    if (auto *control = DialogOf(handle)->Find(id)) control->icon = icon ? icon : "";
}

void HeadlessPlatform::SetText(DialogHandle handle, int id, const char *text) {
    if (auto *control = DialogOf(handle)->Find(id)) control->text = text ? text : "";
}

void HeadlessPlatform::GetText(DialogHandle handle, int id, char *out, int capacity) {
    const auto *control = DialogOf(handle)->Find(id);
    CopyOut(control ? control->text : std::string(), out, capacity);
}

void HeadlessPlatform::SetTextLimit(DialogHandle handle, int id, int characters) {
    if (auto *control = DialogOf(handle)->Find(id)) control->limit = characters;
}

// As on Windows, a control that is disabled while it has the focus takes the focus with it:
// no control has it afterwards, until the logic or the user puts it somewhere.
void HeadlessPlatform::Enable(DialogHandle handle, int id, bool enabled) {
    HeadlessDialog *dialog = DialogOf(handle);
    auto *control = dialog->Find(id);
    if (control == nullptr) return;
    control->enabled = enabled;
    if (!enabled && dialog->focus_ == id) dialog->focus_ = kNoControlId;
}
bool HeadlessPlatform::IsEnabled(DialogHandle handle, int id) { return DialogOf(handle)->Enabled(id); }

void HeadlessPlatform::SetCheck(DialogHandle handle, int id, bool checked) {
    if (auto *control = DialogOf(handle)->Find(id)) control->checked = checked;
}
bool HeadlessPlatform::IsChecked(DialogHandle handle, int id) { return DialogOf(handle)->Checked(id); }

void HeadlessPlatform::ClearEntries(DialogHandle handle, int id) {
    if (auto *control = DialogOf(handle)->Find(id)) {
        control->entries.clear();
        control->selected = -1;
    }
}

int HeadlessPlatform::InsertEntry(DialogHandle handle, int id, int index, const char *text, int32_t value) {
    auto *control = DialogOf(handle)->Find(id);
    if (!control) return -1;
    const int count = static_cast<int>(control->entries.size());
    if (index < 0 || index > count) index = count;
    control->entries.insert(control->entries.begin() + index, {text ? text : "", value, false});
    if (control->selected >= index) ++control->selected;
    return index;
}

void HeadlessPlatform::DeleteEntry(DialogHandle handle, int id, int index) {
    auto *control = DialogOf(handle)->Find(id);
    if (!control || index < 0 || index >= static_cast<int>(control->entries.size())) return;
    control->entries.erase(control->entries.begin() + index);
    if (control->selected == index) control->selected = -1;
    else if (control->selected > index) --control->selected;
}

int HeadlessPlatform::EntryCount(DialogHandle handle, int id) {
    const auto *control = DialogOf(handle)->Find(id);
    return control ? static_cast<int>(control->entries.size()) : 0;
}

void HeadlessPlatform::GetEntryText(DialogHandle handle, int id, int index, char *out, int capacity) {
    const auto *control = DialogOf(handle)->Find(id);
    const bool inside = control && index >= 0 && index < static_cast<int>(control->entries.size());
    CopyOut(inside ? control->entries[index].text : std::string(), out, capacity);
}

int32_t HeadlessPlatform::EntryValue(DialogHandle handle, int id, int index) {
    const auto *control = DialogOf(handle)->Find(id);
    if (!control || index < 0 || index >= static_cast<int>(control->entries.size())) return 0;
    return control->entries[index].value;
}

void HeadlessPlatform::SelectEntry(DialogHandle handle, int id, int index) {
    auto *control = DialogOf(handle)->Find(id);
    if (!control) return;
    control->selected = (index >= 0 && index < static_cast<int>(control->entries.size())) ? index : -1;
}

int HeadlessPlatform::SelectedEntry(DialogHandle handle, int id) { return DialogOf(handle)->Selected(id); }

void HeadlessPlatform::SetEntrySelected(DialogHandle handle, int id, int index, bool selected) {
    auto *control = DialogOf(handle)->Find(id);
    if (!control) return;
    if (index == -1) {  // every entry, as the list box's own "all" index
        for (auto &entry : control->entries) entry.selected = selected;
    } else if (index >= 0 && index < static_cast<int>(control->entries.size())) {
        control->entries[index].selected = selected;
    }
}

bool HeadlessPlatform::IsEntrySelected(DialogHandle handle, int id, int index) {
    const auto *control = DialogOf(handle)->Find(id);
    return control && index >= 0 && index < static_cast<int>(control->entries.size()) &&
           control->entries[index].selected;
}

void HeadlessPlatform::SetFocus(DialogHandle handle, int id) {
    if (DialogOf(handle)->Find(id)) DialogOf(handle)->focus_ = id;
}
int HeadlessPlatform::FocusedControl(DialogHandle handle) { return DialogOf(handle)->focus_; }

void HeadlessPlatform::SetProgressRange(DialogHandle handle, int id, int low, int high) {
    if (auto *control = DialogOf(handle)->Find(id)) {
        control->low = low;
        control->high = high;
    }
}

void HeadlessPlatform::SetProgressPosition(DialogHandle handle, int id, int position) {
    if (auto *control = DialogOf(handle)->Find(id)) control->position = position;
}

int HeadlessPlatform::ShowMessage(DialogHandle handle, const char *text, MessageButtons buttons) {
    HeadlessDialog *owner = handle ? DialogOf(handle) : Top();
    ShownMessage message{owner ? owner->resource() : std::string(), text ? text : "", buttons};
    messages.push_back(message);
    return user.onMessage ? user.onMessage(message) : kMessageOk;
}

bool HeadlessPlatform::ChooseFile(const FileChooserRequest &request, char *out, int capacity) {
    std::string path;
    if (!user.onChooseFile || !user.onChooseFile(request, &path)) return false;
    CopyOut(path, out, std::min(capacity, request.resultCapacity));
    return true;
}

bool HeadlessPlatform::ChooseFolder(const FolderChooserRequest &request, char *out, int capacity) {
    std::string path;
    if (!user.onChooseFolder || !user.onChooseFolder(request, &path)) return false;
    CopyOut(path, out, std::min(capacity, request.resultCapacity));
    return true;
}

void HeadlessPlatform::PumpEvents() {
    HeadlessDialog *top = Top();
    if (inPump_ || !top || !user.onPump) return;
    inPump_ = true;
    user.onPump(*top);
    inPump_ = false;
}

}  // namespace rukht::ui
