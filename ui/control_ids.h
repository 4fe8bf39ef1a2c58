// Control ids of the front end's dialogs, by dialog. The ids are those of the dialog
// resources, so a Win32 template built from the tables keeps them.
#pragma once

namespace rukht::ui {

// Commands every dialog receives: the Enter key, and Escape or the close box.
constexpr int kEnterCommand = 1;
constexpr int kCloseCommand = 2;

// Dialog end values of the settings and name dialogs.
constexpr int kEndOk = 1;
constexpr int kEndCancel = 2;

namespace main_ids {
constexpr int kRun = 1035;
constexpr int kExit = 2;
constexpr int kLoadSettings = 1000;
constexpr int kSaveSettings = 1001;
constexpr int kTypeLabel = 1016;
constexpr int kComSettings = 1012;
constexpr int kFileSettings = 1011;
constexpr int kDirectLabel = 1013;
constexpr int kFileTypeLabel = 1014;
constexpr int kFileName = 1015;
constexpr int kAutoStart = 1036;
constexpr int kAutoClose = 1037;
constexpr int kStatusText = 1002;
constexpr int kProgress = 1009;
constexpr int kAbort = 1025;
}  // namespace main_ids

namespace com_ids {
constexpr int kModel = 1006;
constexpr int kPort = 1000;
constexpr int kMode = 1005;
constexpr int kBaud = 1001;
constexpr int kCrcType = 1003;
constexpr int kSendCode = 1002;
constexpr int kProtocol = 1004;
constexpr int kOk = 1035;
constexpr int kCancel = 2;
}  // namespace com_ids

namespace file_ids {
constexpr int kDirect = 1027;
constexpr int kFileType = 1028;
constexpr int kHtName = 1010;
constexpr int kOk = 1035;
constexpr int kCancel = 2;
constexpr int kFoldFile = 1029;
constexpr int kFileName = 1030;
constexpr int kBrowseFile = 1014;
constexpr int kWithTitle = 1031;
constexpr int kOpenMode = 1042;
constexpr int kTextSep = 1008;
constexpr int kTextQuote = 1037;
constexpr int kMdbType = 1013;
constexpr int kTableName = 1021;
constexpr int kUser = 1041;
constexpr int kPassword = 1039;
constexpr int kXlsType = 1006;
constexpr int kTitleRow = 1040;
constexpr int kStartRow = 1026;
constexpr int kTemplateName = 1012;
constexpr int kBrowseTemplate = 1036;
constexpr int kSpSheet = 1022;
constexpr int kShSelectItem = 1025;
constexpr int kShSelect = 1038;
constexpr int kItemEdit = 1032;
constexpr int kItemCount = 1033;
constexpr int kNameType = 1034;
// The output order editor inside the file settings dialog.
constexpr int kInputItems = 1015;
constexpr int kOutputItems = 1016;
constexpr int kOutArrow = 1007;
constexpr int kInsertSelected = 1017;
constexpr int kInsertAll = 1018;
constexpr int kInsertEmpty = 1011;
constexpr int kRemoveSelected = 1019;
constexpr int kRemoveAll = 1020;
constexpr int kMoveUp = 1023;
constexpr int kMoveDown = 1024;
}  // namespace file_ids

namespace name_ids {
constexpr int kNewName = 1010;
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kItemNumber = 1008;
constexpr int kCurrentName = 1009;
}  // namespace name_ids

}  // namespace rukht::ui
