// The control tables of the five dialogs. Ids, kinds, captions and places are those of the
// dialog resources; labels without a place of their own stand left of their control.
#include "ui/dialog_tables.h"

#include <iterator>

#include "ui/control_ids.h"

namespace rukht::ui {

// Lays out the dialogs as constant rows, so that a control's id, place, style and text limit are
// changed here and nowhere in the logic. MakeTable joins a row array to its title, size, font and
// window icon, and the four accessors hand out the finished tables by reference. FileSettingsLogic
// runs its dialog from such a table and reads the text limits out of the same rows. FindControl
// goes the other way, from an id to its row. Nothing here changes at run time, so no call has to
// come before another.
const char kDialogFont[] = "ＭＳ Ｐゴシック";
const char kWindowIcon[] = "BEEICON";
const char kUpIcon[] = "UPARW";
const char kDownIcon[] = "DNARW";
const char kOutIcon[] = "OUTARW";

namespace {

using K = ControlKind;
// Marks rows that no code addresses, here captions and group boxes. Many rows share it, so it
// identifies none of them and FindControl refuses it.
constexpr int N = kNoControlId;
// Multi-line as well as read-only, because the two fields that use it are 30 and 44 units high and
// show text that may need more than one line.
constexpr uint32_t kReadOnlyText = kStyleReadOnly | kStyleMultiLine;

// The columns are id, kind, caption, x, y, width, height, style flags, text limit and icon. The
// first row puts its button at x 224 with width 52, so it ends at 276, inside the dialog's 283.
// Group boxes must enclose their controls by arithmetic alone: the first spans y 8 to 130, and its
// check boxes end at 122. A null caption marks kinds that show no caption, such as the progress
// bar.
const ControlRow kMainControls[] = {
    {main_ids::kRun, K::PushButton, "実行", 224, 12, 52, 16, 0, 0, nullptr},
    {main_ids::kExit, K::PushButton, "終了", 224, 38, 52, 16, 0, 0, nullptr},
    {main_ids::kLoadSettings, K::PushButton, "設定の読込", 224, 84, 52, 16, 0, 0, nullptr},
    {main_ids::kSaveSettings, K::PushButton, "設定の書出", 224, 110, 52, 16, 0, 0, nullptr},
    {N, K::GroupBox, "設定", 8, 8, 206, 122, 0, 0, nullptr},
    {main_ids::kTypeLabel, K::Label, "", 18, 24, 86, 14, 0, 0, nullptr},
    {main_ids::kComSettings, K::PushButton, "通信設定", 108, 24, 48, 14, 0, 0, nullptr},
    {main_ids::kFileSettings, K::PushButton, "ファイル設定", 160, 24, 46, 14, 0, 0, nullptr},
    {main_ids::kDirectLabel, K::Label, "", 18, 40, 188, 14, 0, 0, nullptr},
    {main_ids::kFileTypeLabel, K::Label, "", 18, 56, 188, 14, 0, 0, nullptr},
    {main_ids::kFileName, K::Edit, "", 18, 72, 188, 30, kReadOnlyText, 0, nullptr},
    {main_ids::kAutoStart, K::CheckBox, "自動的に通信開始", 20, 108, 72, 14, 0, 0, nullptr},
    {main_ids::kAutoClose, K::CheckBox, "通信正常完了時、自動終了", 110, 108, 96, 14, 0, 0, nullptr},
    {N, K::GroupBox, "通信状態", 8, 140, 268, 90, 0, 0, nullptr},
    {main_ids::kStatusText, K::Edit, "", 16, 156, 254, 44, kReadOnlyText, 0, nullptr},
    {main_ids::kProgress, K::ProgressBar, nullptr, 16, 206, 196, 18, 0, 0, nullptr},
    {main_ids::kAbort, K::PushButton, "中断", 216, 206, 54, 18, 0, 0, nullptr},
};

// A label sits two units below the top of its list (y 10 against 8), which lines up the two texts.
// On Win32 the height of a drop-down list includes its opened part, so the values may overlap the
// rows below: the first list runs from y 8 to 93 although the next one starts at 28. Cutting the
// height down to the visible field would leave no room for the choices.
const ControlRow kComControls[] = {
    {N, K::Label, "機　種", 12, 10, 70, 12, 0, 0, nullptr},
    {com_ids::kModel, K::DropDownList, nullptr, 84, 8, 102, 85, 0, 0, nullptr},
    {N, K::Label, "ポ ー ト", 12, 30, 70, 12, 0, 0, nullptr},
    {com_ids::kPort, K::DropDownList, nullptr, 84, 28, 102, 108, 0, 0, nullptr},
    {N, K::Label, "接 　続", 12, 50, 70, 12, 0, 0, nullptr},
    {com_ids::kMode, K::DropDownList, nullptr, 84, 48, 102, 68, 0, 0, nullptr},
    {N, K::Label, "ボーレート", 12, 70, 70, 12, 0, 0, nullptr},
    {com_ids::kBaud, K::DropDownList, nullptr, 84, 68, 102, 68, 0, 0, nullptr},
    {N, K::Label, "Ｃ Ｒ Ｃ タ イ プ", 12, 90, 70, 12, 0, 0, nullptr},
    {com_ids::kCrcType, K::DropDownList, nullptr, 84, 88, 102, 68, 0, 0, nullptr},
    {N, K::GroupBox, "アップロード手順設定", 14, 114, 184, 62, 0, 0, nullptr},
    {N, K::Label, "アップロード開始コード", 26, 132, 72, 12, 0, 0, nullptr},
    {com_ids::kSendCode, K::DropDownList, nullptr, 100, 130, 90, 68, 0, 0, nullptr},
    {N, K::Label, "プ ロ ト コ ル", 26, 154, 72, 12, 0, 0, nullptr},
    {com_ids::kProtocol, K::DropDownList, nullptr, 100, 152, 90, 68, 0, 0, nullptr},
    {com_ids::kOk, K::PushButton, "OK", 214, 10, 50, 15, 0, 0, nullptr},
    {com_ids::kCancel, K::PushButton, "キャンセル", 214, 32, 50, 14, 0, 0, nullptr},
};

// The left column holds the file, text, MDB and XLS groups from x 4 to 230; the output order group
// fills x 238 to 460. Both columns end at y 334, so moving one group down means raising the dialog
// height of 340 too. The ninth column is the text limit that SetTextLimits applies: 511 leaves
// room for the NUL in the 512 bytes ChooseFile requires. A limit of 2 on the number fields still
// lets 99 through, so range checks such as the one on the item count stay necessary.
const ControlRow kFileControls[] = {
    {N, K::Label, "通 信 方 向", 8, 12, 50, 10, 0, 0, nullptr},
    {file_ids::kDirect, K::DropDownList, nullptr, 60, 10, 165, 82, 0, 0, nullptr},
    {N, K::Label, "種　　　別", 8, 28, 50, 10, 0, 0, nullptr},
    {file_ids::kFileType, K::DropDownList, nullptr, 60, 26, 165, 82, 0, 0, nullptr},
    {N, K::Label, "HT識別名", 244, 28, 46, 10, 0, 0, nullptr},
    {file_ids::kHtName, K::Edit, "", 292, 26, 67, 14, 0, 31, nullptr},
    {file_ids::kOk, K::PushButton, "OK", 406, 10, 50, 15, 0, 0, nullptr},
    {file_ids::kCancel, K::PushButton, "キャンセル", 406, 34, 50, 14, 0, 0, nullptr},
    {N, K::GroupBox, " ファイル指定 ", 4, 44, 226, 66, 0, 0, nullptr},
    {N, K::Label, "指 定 方 法", 10, 62, 44, 10, 0, 0, nullptr},
    {file_ids::kFoldFile, K::DropDownList, nullptr, 56, 60, 82, 82, 0, 0, nullptr},
    {N, K::Label, "ファイル名", 10, 78, 44, 10, 0, 0, nullptr},
    {file_ids::kFileName, K::Edit, "", 56, 76, 144, 28, kStyleMultiLine, 511, nullptr},
    {file_ids::kBrowseFile, K::PushButton, "参照", 202, 76, 22, 26, 0, 0, nullptr},
    {N, K::GroupBox, "テキスト／ＣＳＶ", 4, 114, 226, 48, 0, 0, nullptr},
    {N, K::Label, "タイトル行", 10, 128, 44, 10, 0, 0, nullptr},
    {file_ids::kWithTitle, K::DropDownList, nullptr, 56, 126, 56, 82, 0, 0, nullptr},
    {N, K::Label, "ファイル操作", 10, 144, 44, 10, 0, 0, nullptr},
    {file_ids::kOpenMode, K::DropDownList, nullptr, 56, 142, 56, 82, 0, 0, nullptr},
    {N, K::Label, "区切り文字", 116, 128, 46, 10, 0, 0, nullptr},
    {file_ids::kTextSep, K::DropDownList, nullptr, 164, 126, 56, 82, 0, 0, nullptr},
    {N, K::Label, "文字列引用符", 116, 144, 46, 10, 0, 0, nullptr},
    {file_ids::kTextQuote, K::DropDownList, nullptr, 164, 142, 56, 82, 0, 0, nullptr},
    {N, K::GroupBox, "ＭＤＢ", 4, 164, 226, 52, 0, 0, nullptr},
    {N, K::Label, "形　　式", 10, 178, 44, 10, 0, 0, nullptr},
    {file_ids::kMdbType, K::DropDownList, nullptr, 56, 176, 70, 82, 0, 0, nullptr},
    {N, K::Label, "テーブル名", 10, 194, 44, 10, 0, 0, nullptr},
    {file_ids::kTableName, K::Edit, "", 56, 192, 70, 14, 0, 31, nullptr},
    {N, K::Label, "ユーザ", 130, 178, 44, 10, 0, 0, nullptr},
    {file_ids::kUser, K::Edit, "", 176, 176, 48, 14, 0, 63, nullptr},
    {N, K::Label, "パスワード", 130, 194, 44, 10, 0, 0, nullptr},
    {file_ids::kPassword, K::Edit, "", 176, 192, 48, 14, kStylePassword, 63, nullptr},
    {N, K::GroupBox, "ＸＬＳ", 4, 218, 226, 116, 0, 0, nullptr},
    {N, K::Label, "形　　式", 10, 232, 44, 10, 0, 0, nullptr},
    {file_ids::kXlsType, K::DropDownList, nullptr, 56, 230, 70, 82, 0, 0, nullptr},
    {N, K::Label, "タイトル行", 130, 232, 45, 10, 0, 0, nullptr},
    {file_ids::kTitleRow, K::Edit, "", 177, 230, 46, 14, kStyleDigits, 2, nullptr},
    {N, K::Label, "データ開始行", 130, 248, 45, 10, 0, 0, nullptr},
    {file_ids::kStartRow, K::Edit, "", 177, 246, 46, 14, kStyleDigits, 2, nullptr},
    {N, K::Label, "テンプレート名", 10, 268, 44, 10, 0, 0, nullptr},
    {file_ids::kTemplateName, K::Edit, "", 56, 266, 144, 26, kStyleMultiLine, 511, nullptr},
    {file_ids::kBrowseTemplate, K::PushButton, "参照", 202, 266, 22, 26, 0, 0, nullptr},
    {N, K::Label, "シート分け", 10, 300, 44, 10, 0, 0, nullptr},
    {file_ids::kSpSheet, K::DropDownList, nullptr, 56, 298, 71, 82, 0, 0, nullptr},
    {N, K::Label, "分類項目番号", 132, 300, 50, 10, 0, 0, nullptr},
    {file_ids::kShSelectItem, K::Edit, "", 184, 298, 38, 14, kStyleDigits, 2, nullptr},
    {N, K::Label, "シート選択", 10, 316, 44, 10, 0, 0, nullptr},
    {file_ids::kShSelect, K::DropDownList, nullptr, 56, 314, 71, 82, 0, 0, nullptr},
    {N, K::GroupBox, " 出 力 順 設 定 ", 238, 114, 222, 220, 0, 0, nullptr},
    {N, K::Label, "出力順編集", 246, 130, 54, 10, 0, 0, nullptr},
    {file_ids::kItemEdit, K::DropDownList, nullptr, 302, 128, 53, 82, 0, 0, nullptr},
    {N, K::Label, "入力項目数", 246, 146, 54, 10, 0, 0, nullptr},
    {file_ids::kItemCount, K::Edit, "", 302, 144, 52, 14, kStyleDigits, 2, nullptr},
    {N, K::Label, "入 力 項 目", 250, 168, 88, 10, 0, 0, nullptr},
    {file_ids::kInputItems, K::ItemList, nullptr, 250, 180, 88, 80, 0, 0, nullptr},
    {N, K::Label, "出 力 項 目", 365, 168, 88, 10, 0, 0, nullptr},
    {file_ids::kOutputItems, K::ItemList, nullptr, 365, 180, 88, 80, 0, 0, nullptr},
    {file_ids::kOutArrow, K::Icon, nullptr, 342, 210, 20, 20, 0, 0, kOutIcon},
    {file_ids::kInsertSelected, K::PushButton, "選択項目を挿入", 252, 266, 62, 16, 0, 0, nullptr},
    {file_ids::kInsertAll, K::PushButton, "全　て　挿　入", 252, 288, 62, 14, 0, 0, nullptr},
    {file_ids::kInsertEmpty, K::PushButton, "空挿入", 319, 266, 24, 16, 0, 0, nullptr},
    {file_ids::kRemoveSelected, K::PushButton, "選択項目を取消", 367, 266, 62, 16, 0, 0, nullptr},
    {file_ids::kRemoveAll, K::PushButton, "全　て　取　消", 367, 288, 62, 14, 0, 0, nullptr},
    {file_ids::kMoveUp, K::IconButton, "UP", 435, 262, 20, 20, 0, 0, kUpIcon},
    {file_ids::kMoveDown, K::IconButton, "DOWN", 435, 284, 20, 20, 0, 0, kDownIcon},
    {N, K::Label, "名称使用方法", 246, 314, 56, 10, 0, 0, nullptr},
    {file_ids::kNameType, K::DropDownList, nullptr, 304, 312, 151, 82, 0, 0, nullptr},
};

// The OK button is the one DefaultPushButton in these tables, so on Win32 the Enter key confirms a
// new name, whereas the file settings dialog ignores Enter. The present number and name are
// read-only edits, with the old name directly below the new one at the same x and width for
// comparison.
const ControlRow kNameControls[] = {
    {N, K::Label, "項目名", 10, 10, 38, 10, 0, 0, nullptr},
    {name_ids::kNewName, K::Edit, "", 50, 8, 96, 14, 0, 31, nullptr},
    {name_ids::kOk, K::DefaultPushButton, "OK", 164, 6, 50, 15, 0, 0, nullptr},
    {name_ids::kCancel, K::PushButton, "キャンセル", 164, 28, 50, 14, 0, 0, nullptr},
    {N, K::GroupBox, "現在の設定", 10, 32, 142, 38, 0, 0, nullptr},
    {name_ids::kItemNumber, K::Edit, "", 26, 48, 18, 14, kStyleReadOnly | kStyleCentred, 0, nullptr},
    {name_ids::kCurrentName, K::Edit, "", 50, 48, 96, 14, kStyleReadOnly, 0, nullptr},
};

// Takes the array by reference so that the compiler deduces Count; as a pointer the length would
// be lost. Adding or removing a row therefore corrects controlCount by itself: the seven rows of
// kNameControls give 7.
template <size_t Count>
constexpr DialogTable MakeTable(const char *resource, const char *title, int width, int height,
                                const ControlRow (&controls)[Count]) {
    // Font, point size and window icon are filled in here, which keeps them the same in all
    // tables.
    return DialogTable{
        resource, title, width, height, kDialogFont, kDialogFontPoints, kWindowIcon, controls, static_cast<int>(Count)};
}

// The first string is the resource name, the second the visible title. The size must cover the
// outermost controls: here the lower group box ends at x 276 and y 230.
const DialogTable kMainTable = MakeTable("RukHtComDlg", "ルクハンディターミナル通信", 283, 241, kMainControls);
// The buttons end at x 264 and the upload group at y 176, which sets the least size.
const DialogTable kComTable = MakeTable("ComPropertiesDlg", "通信設定", 275, 189, kComControls);
const DialogTable kFileTable = MakeTable("FilePropertiesDlg", "ファイル設定", 467, 340, kFileControls);
// The OK and cancel buttons reach x 214 and the group box y 70, so 223 by 81 leaves a margin.
const DialogTable kNameTable = MakeTable("NAMEINPUTDLG", "名称変更", 223, 81, kNameControls);

}  // namespace

// The accessors return references to constants that last as long as the program, so callers may
// keep them, and row pointers from FindControl, without copying.
const DialogTable &MainDialogTable() { return kMainTable; }
const DialogTable &ComSettingsDialogTable() { return kComTable; }
const DialogTable &FileSettingsDialogTable() { return kFileTable; }
const DialogTable &ItemNameDialogTable() { return kNameTable; }

const ControlRow *FindControl(const DialogTable &layout, int id) {
    // Without this test the search would stop at the first caption or group box; in the file table
    // that is the label of the direction list.
    if (id == kNoControlId) return nullptr;
    // A linear search in row order: if two rows had the same id, the earlier one would be
    // returned.
    for (int i = 0; i < layout.controlCount; ++i)
        if (layout.controls[i].id == id) return &layout.controls[i];
    // An id that belongs to another dialog ends here, so the caller has to test for null.
    return nullptr;
}

}  // namespace rukht::ui
