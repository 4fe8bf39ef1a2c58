// The file settings dialog "FilePropertiesDlg": direction, kind of file, terminal and PC file
// names, the text/CSV, Access and Excel options and the output order of WorkingSetting, each
// group enabled only where it applies; "OK" validates, "キャンセル" restores the snapshot.
//
// Divisions: enabling and filling (RefreshFileDialog); extension test; item count filter;
// the dialog's logic (opening, list commands, browse buttons, OK, cancel).
#include "ui/file_settings_dialog.h"

#include <cstring>

#include "platform/text_encoding.h"
#include "settings/normalise_setting.h"
#include "settings/option_tables.h"
#include "settings/setting_values.h"
#include "store/file_path.h"
#include "ui/choice_controls.h"
#include "ui/control_ids.h"
#include "ui/dialog_tables.h"
#include "ui/file_choosers.h"
#include "ui/front_end.h"
#include "ui/item_order_editor.h"
#include "ui/settings_dialogs.h"

namespace rukht::ui {
namespace {

using namespace file_ids;

// Edits WorkingSetting directly while the dialog is open, with a snapshot taken at opening as the
// way back. Changes to the main lists are stored at once, normalised against HostSetting where
// direction or file kind is concerned, and then shown by RefreshFileDialog, whose stage says how
// far down the dependent controls must be rebuilt. Texts and numbers are mostly collected at OK,
// where Confirm checks them and keeps the dialog open on a refusal. Since refreshing reads
// WorkingSetting, a new choice must be stored there before the refresh.
constexpr int32_t kDataKinds = 16 | 32 | 64 | 128;
constexpr int32_t kNoConversion = 16;  // separator "（編集しない）"
constexpr int32_t kNamesAsNames = 2;   // edittbl.nametype "名前として使用"
constexpr int kMaxItems = 30;

// The kinds share the low byte, and the mask adds up to 240; higher bits of filetype are ignored.
bool IsDataKind(const ComSetting &w) { return ((w.filetype & 0xff) & kDataKinds) != 0; }
// Both values use bit 0 for on: 1 is on and 2 is off, so testing for non-zero would take 2 as on.
// The first is the permission, the second the user's choice.
bool ItemEditingOn(const ComSetting &w) { return (w.dataitem_edit & 1) && (w.itemedit & 1); }

// kItemEdit is deliberately absent: it switches these controls, and disabling it with them would
// leave no way to switch editing on again.
const int kEditorControls[] = {kItemCount,   kNameType,       kInputItems, kOutputItems, kInsertSelected, kInsertAll,
                               kInsertEmpty, kRemoveSelected, kRemoveAll,  kMoveUp,      kMoveDown};

void EnableAll(DialogHandle dialog, std::initializer_list<int> ids, bool enabled) {
    for (int id : ids) Platform().Enable(dialog, id, enabled);
}

// The lists filled at stage 3, in their order.
void FillStage3Lists(DialogHandle dialog) {
    // Selections come from WorkingSetting, so a choice still held by a control alone is replaced
    // when these lists are refilled.
    ComSetting &w = WorkingSetting();
    FillChoiceCombo(dialog, kFoldFile, kFoldFileOptions, w.foldfile, w.foldfile_perm);
    FillChoiceCombo(dialog, kWithTitle, kWithTitleOptions, w.csv.withtitle, w.csv.withtitle_perm);
    FillChoiceCombo(dialog, kOpenMode, kOpenModeOptions, w.csv.openmode, w.csv.openmode_perm);
    FillChoiceCombo(dialog, kTextSep, kTextSepOptions, w.csv.textsep, w.csv.textsep_perm);
    FillChoiceCombo(dialog, kTextQuote, kTextQuoteOptions, w.csv.textquote, w.csv.textquote_perm);
    FillChoiceCombo(dialog, kXlsType, kXlsTypeOptions, w.xls.xls_type, w.xls.xls_type_perm);
    FillChoiceCombo(dialog, kSpSheet, kSpSheetOptions, w.xls.spsheet, w.xls.spsheet_perm);
    FillChoiceCombo(dialog, kShSelect, kShSelectOptions, w.xls.shselect, w.xls.shselect_perm);
    FillChoiceCombo(dialog, kMdbType, kMdbTypeOptions, w.mdb.mdb_type, w.mdb.mdb_type_perm);
    FillChoiceCombo(dialog, kItemEdit, kItemEditOptions, w.itemedit, w.itemedit_perm);
    FillChoiceCombo(dialog, kNameType, kNameTypeOptions, w.edittbl.nametype, w.edittbl.nametype_perm);
}

void EnableSheetSelection(DialogHandle dialog) {
    const ComSetting &w = WorkingSetting();
    // The sheet choice applies to Excel files with spsheet 2 only, so this must run again whenever
    // either value changes.
    EnableAll(dialog, {kShSelect, kShSelectItem}, w.filetype == kFileXls && w.xls.spsheet == 2);
}

void RefreshEditor(DialogHandle dialog) {
    const ComSetting &w = WorkingSetting();
    const bool on = IsDataKind(w) && ItemEditingOn(w);
    for (int id : kEditorControls) Platform().Enable(dialog, id, on);
}

// Every drop-down list into WorkingSetting, disabled ones included.
void ReadAllLists(DialogHandle dialog) {
    // Disabled lists can be read as well because FillStage3Lists fills them whatever the file kind
    // is.
    ComSetting &w = WorkingSetting();
    w.direct = SelectedChoice(dialog, kDirect);
    w.filetype = SelectedChoice(dialog, kFileType);
    w.foldfile = SelectedChoice(dialog, kFoldFile);
    w.csv.withtitle = SelectedChoice(dialog, kWithTitle);
    w.csv.openmode = SelectedChoice(dialog, kOpenMode);
    w.csv.textsep = SelectedChoice(dialog, kTextSep);
    w.csv.textquote = SelectedChoice(dialog, kTextQuote);
    w.xls.xls_type = SelectedChoice(dialog, kXlsType);
    w.xls.spsheet = SelectedChoice(dialog, kSpSheet);
    w.xls.shselect = SelectedChoice(dialog, kShSelect);
    w.mdb.mdb_type = SelectedChoice(dialog, kMdbType);
    w.itemedit = SelectedChoice(dialog, kItemEdit);
    w.edittbl.nametype = SelectedChoice(dialog, kNameType);
}

// The numeric fields are left out; Confirm reads them one by one because it has to check or
// correct them.
void ReadTexts(DialogHandle dialog) {
    ComSetting &w = WorkingSetting();
    DialogPlatform &p = Platform();
    p.GetText(dialog, kHtName, w.ht_fname, sizeof w.ht_fname);
    p.GetText(dialog, kFileName, w.filename, sizeof w.filename);
    p.GetText(dialog, kTemplateName, w.xls.tmplatename, sizeof w.xls.tmplatename);
    p.GetText(dialog, kTableName, w.mdb.tablename, sizeof w.mdb.tablename);
    p.GetText(dialog, kUser, w.mdb.uid, sizeof w.mdb.uid);
    p.GetText(dialog, kPassword, w.mdb.pwd, sizeof w.mdb.pwd);
}

void ShowTexts(DialogHandle dialog) {
    const ComSetting &w = WorkingSetting();
    DialogPlatform &p = Platform();
    p.SetText(dialog, kHtName, w.ht_fname);
    p.SetText(dialog, kFileName, w.filename);
    p.SetText(dialog, kTemplateName, w.xls.tmplatename);
    p.SetText(dialog, kTableName, w.mdb.tablename);
    p.SetText(dialog, kUser, w.mdb.uid);
    p.SetText(dialog, kPassword, w.mdb.pwd);
    SetControlNumber(dialog, kShSelectItem, w.xls.shselectitem);
    SetControlNumber(dialog, kTitleRow, w.xls.titlerow);
    SetControlNumber(dialog, kStartRow, w.xls.startrow);
    SetControlNumber(dialog, kItemCount, w.selcnt);
}

void SetTextLimits(DialogHandle dialog) {
    const DialogTable &layout = FileSettingsDialogTable();
    // A limit of 0 stands for no limit in the table, so those rows are skipped and their controls
    // keep the default.
    for (int i = 0; i < layout.controlCount; ++i)
        if (layout.controls[i].textLimit > 0)
            Platform().SetTextLimit(dialog, layout.controls[i].id, layout.controls[i].textLimit);
}

// Holds nothing but the snapshot; the edited state lives in WorkingSetting, which the helpers and
// the item order editor share.
class FileSettingsLogic : public DialogLogic {
  public:
    void Open(DialogHandle dialog) override {
        DialogPlatform &p = Platform();
        CenterDialog(dialog);
        p.SetSmallIcon(dialog, kWindowIcon);
        p.SetControlIcon(dialog, kMoveUp, kUpIcon);
        p.SetControlIcon(dialog, kMoveDown, kDownIcon);
        p.SetControlIcon(dialog, kOutArrow, kOutIcon);
        // Taken before any command can alter WorkingSetting, or cancelling would restore a setting
        // that is already edited.
        snapshot_ = WorkingSetting();
        SetTextLimits(dialog);
        ShowTexts(dialog);
        // The input list gets selcnt rows, the output list the full 30 slots with their numbers
        // from out_itno.
        FillItemList(dialog, kInputItems, WorkingSetting().selcnt, nullptr);
        FillItemList(dialog, kOutputItems, kMaxItems, WorkingSetting().edittbl.out_itno);
        // Stage 1 runs through all later stages, so this one call fills every drop-down list and
        // sets the enabled states.
        RefreshFileDialog(dialog, 1);
    }

    bool FocusLeaving(DialogHandle dialog, int from, int to) override {
        // Leaving another control answers true without running the filter, so a wrong count is
        // reported just when its own field is left.
        return from != kItemCount || ItemCountFilter(dialog, to);
    }

    void Command(DialogHandle dialog, int id, Notification notification) override {
        const bool changed = notification == Notification::SelectionChanged;
        // The item order editor sees each command first; true means it has dealt with it.
        if (EditItemOrder(dialog, id, notification)) return;
        ComSetting &w = WorkingSetting();
        switch (id) {
        case kDirect:
            if (!changed) return;
            w.direct = SelectedChoice(dialog, kDirect);
            // Normalising comes between storing and refreshing, so that the lists show the
            // adjusted values. Stage 2 leaves the direction list alone and rebuilds the file kinds
            // and what depends on them.
            NormaliseSetting(2, &HostSetting(), &w);
            RefreshFileDialog(dialog, 2);
            return;
        case kFileType:
            if (!changed) return;
            w.filetype = SelectedChoice(dialog, kFileType);
            // The same sequence one stage lower: the file kind list keeps its selection, and the
            // options below it are rebuilt.
            NormaliseSetting(3, &HostSetting(), &w);
            RefreshFileDialog(dialog, 3);
            return;
        case kFoldFile:
            if (changed) w.foldfile = SelectedChoice(dialog, kFoldFile);
            return;
        case kTextSep:
            if (!changed) return;
            // The stage 3 refresh refills the lists from WorkingSetting, so choices not stored
            // yet, such as the title row or the quote, must be read first. It also has to precede
            // the assignments below, as it overwrites itemedit.
            ReadAllLists(dialog);
            if (w.csv.textsep == kNoConversion) {
                // Without field separation item editing is both forbidden and switched off, so
                // ItemEditingOn turns false and the editor is disabled.
                w.dataitem_edit = 2;
                w.itemedit = 2;
            } else {
                // The permission returns to what the host allows: a host value of 3 gives 1, a
                // value of 2 gives 2.
                w.dataitem_edit = (HostSetting().dataitem_edit & 1) ? 1 : 2;
            }
            RefreshFileDialog(dialog, 3);
            return;
        case kSpSheet:
            if (!changed) return;
            w.xls.spsheet = SelectedChoice(dialog, kSpSheet);
            EnableSheetSelection(dialog);
            return;
        case kItemEdit:
            if (!changed) return;
            w.itemedit = SelectedChoice(dialog, kItemEdit);
            // Stage 4 is past all the lists, so only the editor controls are enabled or disabled.
            RefreshFileDialog(dialog, 4);
            return;
        case kBrowseFile: BrowseFile(dialog); return;
        case kBrowseTemplate:
            // The setting is both starting point and result; when the chooser is cancelled it is
            // unchanged and the control needs no update.
            if (ChooseFile(w.xls.tmplatename, kFileXls, kChooseOpenTemplate))
                Platform().SetText(dialog, kTemplateName, w.xls.tmplatename);
            return;
        case kCancel:
            // Undoes everything commands have written since opening, including file names taken
            // from the choosers.
            w = snapshot_;
            Platform().EndDialog(dialog, kEndCancel);
            return;
        case kOk: Confirm(dialog); return;
        default: return;  // 1, the Enter key: nothing
        }
    }

  private:
    static void BrowseFile(DialogHandle dialog) {
        ComSetting &w = WorkingSetting();
        // Fetches what the user has typed, so the chooser starts from the visible name and not
        // from the one stored earlier.
        Platform().GetText(dialog, kFileName, w.filename, sizeof w.filename);
        // The buffer must offer the 512 bytes ChooseFile asks for. Uploading names a file to be
        // written, so it uses the save mode; other directions open an existing one.
        const bool chosen = w.foldfile == kFileNameIsFolder
                                ? ChooseFolder(w.filename) != 0
                                : ChooseFile(w.filename, w.fileext_perm,
                                             w.direct == kDirectionUpload ? kChooseSave : kChooseOpen) != 0;
        if (chosen) Platform().SetText(dialog, kFileName, w.filename);
    }

    static void Refuse(DialogHandle dialog, const char *message, int focus) {
        ShowDialogMessage(dialog, message);
        // Focus moves after the message is closed, to the field to correct; the dialog stays open.
        Platform().SetFocus(dialog, focus);
    }

    static void Confirm(DialogHandle dialog) {
        ComSetting &w = WorkingSetting();
        // All input goes into WorkingSetting before the checks, which read it from there. A
        // refusal leaves it there; the next OK reads it again, and cancel discards it.
        ReadAllLists(dialog);
        ReadTexts(dialog);
        // Bit 1 of foldfile_perm permits an empty name: with 3 it passes, with 1 it is refused.
        if (w.filename[0] == '\0' && (w.foldfile_perm & 2) == 0)
            return Refuse(dialog, "ファイル名を入力してください", kFileName);
        // A folder has no extension to check. For a file, the check also turns the stored
        // extension into capitals.
        if (w.filename[0] != '\0' && w.foldfile == kFileNameIsFile && !CheckExtension(w.filename, w.fileext_perm))
            return Refuse(dialog, "指定されたファイル名は使用できません", kFileName);
        if (w.xls.tmplatename[0] != '\0' && w.foldfile == kFileNameIsFile &&
            !CheckExtension(w.xls.tmplatename, kFileXls))
            return Refuse(dialog, "指定されたテンプレート名は使用できません", kTemplateName);
        if (w.filetype == kFileMdb && w.mdb.tablename[0] == '\0')
            return Refuse(dialog, "テーブル名を指定してください", kTableName);
        const int32_t count = ControlNumber(dialog, kItemCount);
        // The range matters only while editing is on; otherwise the count is stored as it is, so
        // an unused field cannot block OK.
        if (ItemEditingOn(w) && (count < 1 || count > kMaxItems))
            return Refuse(dialog, "指定可能範囲外です", kItemCount);
        w.selcnt = count;
        const int32_t item = ControlNumber(dialog, kShSelectItem);
        // Item numbers start at 1, so an empty or zero entry is corrected without a message.
        w.xls.shselectitem = item <= 0 ? 1 : item;
        const int32_t title = ControlNumber(dialog, kTitleRow);
        // Title row 0 is accepted unless names are used as names: an entry of 0 then becomes 1.
        const int32_t lowestTitle = w.edittbl.nametype == kNamesAsNames ? 1 : 0;
        w.xls.titlerow = title < lowestTitle ? lowestTitle : title;
        const int32_t start = ControlNumber(dialog, kStartRow);
        w.xls.startrow = start <= 0 ? 1 : start;
        // Both lists are stored before the test below, which looks at the output order in
        // WorkingSetting.
        StoreItemList(dialog, kInputItems);
        StoreItemList(dialog, kOutputItems);
        // A 0 in the first slot means that no item leads the output, so it is refused; later slots
        // are not tested.
        if (ItemEditingOn(w) && w.edittbl.out_itno[0] == 0)
            return Refuse(dialog, "出力項目を設定してください", kInputItems);
        Platform().EndDialog(dialog, kEndOk);
    }

    ComSetting snapshot_{};
};

}  // namespace

// Stages cascade through the <= tests: 1 does everything, 2 starts at the file kinds, 3 at their
// options, and 4 reaches just the editor.
void RefreshFileDialog(DialogHandle dialog, int stage) {
    ComSetting &w = WorkingSetting();
    if (stage <= 1) {
        FillChoiceCombo(dialog, kDirect, kDirectOptions, w.direct, w.direct_perm);
        EnableAll(dialog, {kFoldFile, kBrowseFile, kFileName}, w.filename_edit == 1);
    }
    if (stage <= 2) FillChoiceCombo(dialog, kFileType, kFileTypeOptions, w.filetype, w.filetype_perm);
    if (stage <= 3) {
        Platform().Enable(dialog, kHtName, w.ht_fname_edit == 1);
        FillStage3Lists(dialog);
        // A file has one kind, so at most one of these groups is enabled; for other kinds all
        // three are disabled.
        const bool csv = w.filetype == kFileCsv, xls = w.filetype == kFileXls, mdb = w.filetype == kFileMdb;
        EnableAll(dialog, {kWithTitle, kOpenMode, kTextSep, kTextQuote}, csv);
        EnableAll(dialog, {kXlsType, kSpSheet, kTitleRow, kStartRow}, xls);
        EnableAll(dialog, {kTemplateName, kBrowseTemplate}, xls && w.xls.tmplatename_edit == 1);
        EnableSheetSelection(dialog);
        Platform().Enable(dialog, kMdbType, mdb);
        EnableAll(dialog, {kTableName, kUser, kPassword}, mdb && w.mdb.tablename_edit == 1);
        // Depends on the permission and not on itemedit, so the list stays usable while editing is
        // switched off.
        Platform().Enable(dialog, kItemEdit, IsDataKind(w) && (w.dataitem_edit & 1));
    }
    // Runs at every stage, since file kind, permission and choice all decide whether the editor is
    // enabled.
    RefreshEditor(dialog);
}

// Changes `name` in place: "list.csv" becomes "list.CSV" and is then compared with the table. The
// capitals remain even when the answer is false. With kAnyFileKind in the mask, the name is
// neither tested nor changed.
bool CheckExtension(char *name, int32_t mask) {
    if (mask & kAnyFileKind) return true;
    const char *separator = LastPathSeparator(name);
    // Searching the last component alone keeps a dot in a folder name from counting:
    // "data.v1\list" has no extension and is refused.
    char *component = separator ? name + (separator - name) + 1 : name;
    char *dot = std::strrchr(component, '.');
    if (dot == nullptr) return false;
    const size_t length = std::strlen(dot);
    for (size_t i = 0, step = 1; i < length; i += step) {
        // In CP932 a second byte can have the value of a small letter; changing it would turn the
        // character into another one.
        step = Cp932CharacterLength(dot, i, length);  // a second byte is no letter
        if (step == 1 && dot[i] >= 'a' && dot[i] <= 'z') dot[i] = static_cast<char>(dot[i] - 'a' + 'A');
    }
    // The extension must match in full and belong to a permitted kind; the row with bit 0 ends the
    // table.
    for (const FileKindRow *row = FileKindTable; row->bit != 0; ++row)
        if ((row->bit & mask) && std::strcmp(row->extension, dot) == 0) return true;
    return false;
}

bool ItemCountFilter(DialogHandle dialog, int focusTo) {
    // Cancel must be reachable with a wrong count in the field, so moving to it skips the check.
    if (focusTo == kCancel) return true;
    const int32_t count = ControlNumber(dialog, kItemCount, 20);
    // Accepts 1 to 30; 0 and 31 are both refused, and focus returns to the field.
    if (count <= 0 || count > kMaxItems) {
        ShowDialogMessage(dialog, "指定可能範囲外です");
        Platform().SetFocus(dialog, kItemCount);
        return false;
    }
    SetControlNumber(dialog, kItemCount, count);
    // The names now in the list are stored before the refill with the new number of rows, which
    // would otherwise lose them.
    StoreItemList(dialog, kInputItems);
    FillItemList(dialog, kInputItems, count, nullptr);
    return true;
}

int RunFileSettingsDialog() {
    FileSettingsLogic logic;
    // The logic object is local, so each run starts with its own snapshot; it must outlive the
    // modal call, which it does here.
    return Platform().RunModal(FileSettingsDialogTable(), logic);
}

}  // namespace rukht::ui
