// The dialogs of RukHTCom.dll on a display, as a user meets them, under Wine: the main thread
// calls RukHTComFunc as a host does, and a second thread acts on the windows as a user would,
// through the messages any Windows automation uses (WM_COMMAND, WM_CLOSE, GetDlgItem) and
// through the keyboard, and reads what they show through the wide functions (so that a text
// reads back the same whatever the system's ANSI code page). wine_dialogs.sh runs it against
// simulated terminals.
//
//   dialog_driver UPLOAD_PORT CANCEL_PORT KEYS_PORT FOLDER [PICTURES]
//
// UPLOAD_PORT plays an upload of 300 records, CANCEL_PORT a slow one of 400 that is cancelled
// (0: no such session), KEYS_PORT an upload of 30 run from the keyboard alone. For a key the
// driver writes its name into FOLDER\keys.request and waits until the file is gone:
// wine_dialogs.sh types the key on the display, as a user's keyboard would. FOLDER gets the
// uploaded files; PICTURES (optional) a .bmp of each dialog. Prints one line per check and
// exits 0 when all held.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "settings/option_tables.h"
#include "ui/control_ids.h"
#include "ui/dialog_tables.h"

namespace {

namespace ui = rukht::ui;
namespace main_ids = rukht::ui::main_ids;
namespace com_ids = rukht::ui::com_ids;
using rukht::OptionRow;

int g_faults = 0;

void Check(bool held, const std::string &what) {
    std::printf("%s: %s\n", held ? "ok" : "FAIL", what.c_str());
    if (!held) ++g_faults;
}

// Waits up to `ms` for `ready`, looking every 20 ms.
template <typename Ready>
bool WaitFor(Ready ready, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (ready()) return true;
        Sleep(20);
    }
    return ready();
}

// Code page 932 text (the tables', the host's) in UTF-16, and back.
std::wstring Wide(const std::string &cp932) {
    const int n = MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), &wide[0], n);
    return wide;
}

std::string Cp932(const std::wstring &wide) {
    const int n = WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr, nullptr);
    return text;
}

HWND FindDialog(const ui::DialogTable &layout) {
    HWND found = nullptr;
    const std::wstring title = Wide(layout.title);
    WaitFor([&] {
        found = FindWindowW(L"#32770", title.c_str());
        return found != nullptr && IsWindowVisible(found);
    });
    return found;
}

bool Gone(HWND dialog) {
    return WaitFor([&] { return !IsWindow(dialog); });
}

// A click as the dialog receives it: the button's BN_CLICKED, posted to the dialog's queue.
void Press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A question to a control of the dialog's thread, which answers when it next handles its
// messages (during a transfer, at each status message); 0 when it does not answer in time.
LRESULT Ask(HWND control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(control, message, wParam, lParam, SMTO_NORMAL, 5000, &answer)) return 0;
    return static_cast<LRESULT>(answer);
}

// A window's text through WM_GETTEXT in UTF-16, in code page 932.
std::string Text(HWND control) {
    wchar_t text[2048] = L"";
    Ask(control, WM_GETTEXT, sizeof text / sizeof text[0], reinterpret_cast<LPARAM>(text));
    return Cp932(text);
}

// The entries of a drop-down list in UTF-16 (CB_GETLBTEXT), in code page 932.
std::vector<std::string> Entries(HWND combo) {
    std::vector<std::string> entries;
    const int count = static_cast<int>(Ask(combo, CB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
        std::wstring text(static_cast<size_t>(Ask(combo, CB_GETLBTEXTLEN, i)) + 1, L'\0');
        text.resize(static_cast<size_t>(Ask(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]))));
        entries.push_back(Cp932(text));
    }
    return entries;
}

// The label a table gives a value, as the dialogs show it: the first row sharing a bit with it.
std::string Label(const OptionRow *table, int32_t value) {
    for (const OptionRow *row = table; row->value != 0; ++row)
        if (row->value & value) return row->label;
    return "";
}

bool IsLabelOf(const OptionRow *table, const std::string &text) {
    for (const OptionRow *row = table; row->value != 0; ++row)
        if (text == row->label) return true;
    return false;
}

// The control that has the keyboard focus in the dialog's thread.
HWND FocusOf(HWND dialog) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) ? info.hwndFocus : nullptr;
}

bool Focused(HWND dialog, int id) { return FocusOf(dialog) == GetDlgItem(dialog, id); }

// A key typed by the user: wine_dialogs.sh types it on the display once it reads the request.
std::string g_folder;
bool TypeKey(const char *key) {
    const std::string request = g_folder + "\\keys.request";
    {
        std::ofstream out(request + ".new", std::ios::binary);
        out << key;
    }
    MoveFileExA((request + ".new").c_str(), request.c_str(), MOVEFILE_REPLACE_EXISTING);
    return WaitFor([&] { return GetFileAttributesA(request.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

const char *ClassOf(ui::ControlKind kind) {
    switch (kind) {
    case ui::ControlKind::Edit: return "Edit";
    case ui::ControlKind::DropDownList: return "ComboBox";
    case ui::ControlKind::ItemList: return "ListBox";
    case ui::ControlKind::ProgressBar: return "msctls_progress32";
    case ui::ControlKind::Label:
    case ui::ControlKind::Icon: return "Static";
    default: return "Button";
    }
}

// Every control of the table, in its order, with its window class, id and caption, at its
// place in dialog units of the dialog's own font (a drop-down list closed: its height is the
// opened list's).
void CheckLayout(HWND dialog, const ui::DialogTable &layout) {
    int faults = 0;
    HWND child = GetWindow(dialog, GW_CHILD);
    for (int i = 0; i < layout.controlCount; ++i, child = GetWindow(child, GW_HWNDNEXT)) {
        const ui::ControlRow &row = layout.controls[i];
        if (child == nullptr) {
            ++faults;
            std::printf("  row %d: no window\n", i);
            break;
        }
        wchar_t wideClass[64] = L"";
        GetClassNameW(child, wideClass, sizeof wideClass / sizeof wideClass[0]);
        const std::string className = Cp932(wideClass);
        // Windows converts the place and the size each on its own.
        RECT at{row.x, row.y, 0, 0}, size{0, 0, row.width, row.height};
        MapDialogRect(dialog, &at);
        MapDialogRect(dialog, &size);
        const RECT want{at.left, at.top, at.left + size.right, at.top + size.bottom};
        RECT got;
        GetWindowRect(child, &got);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&got), 2);
        const bool combo = row.kind == ui::ControlKind::DropDownList;
        const bool placed = got.left == want.left && got.top == want.top && got.right == want.right &&
                            (combo || got.bottom == want.bottom);
        const int id = GetDlgCtrlID(child);
        const bool named = static_cast<WORD>(id) == static_cast<WORD>(row.id);
        // What shows its caption: buttons, check boxes, frames and the labels the logic never sets.
        const bool shown = row.kind == ui::ControlKind::PushButton || row.kind == ui::ControlKind::DefaultPushButton ||
                           row.kind == ui::ControlKind::IconButton || row.kind == ui::ControlKind::CheckBox ||
                           row.kind == ui::ControlKind::GroupBox ||
                           (row.kind == ui::ControlKind::Label && row.id == ui::kNoControlId);
        const bool captioned = !shown || row.caption == nullptr || Text(child) == row.caption;
        if (_stricmp(className.c_str(), ClassOf(row.kind)) != 0 || !placed || !named || !captioned) {
            ++faults;
            std::printf("  row %d (id %d, %s): at %ld,%ld-%ld,%ld, want %ld,%ld-%ld,%ld, id %d, \"%s\"\n", i, row.id,
                        className.c_str(), got.left, got.top, got.right, got.bottom, want.left, want.top, want.right,
                        want.bottom, id, Text(child).c_str());
        }
    }
    Check(faults == 0, std::string(layout.resource) + ": every control at its place, with its id, class and caption");
    Check(Text(dialog) == layout.title, std::string(layout.resource) + ": the title \"" + Text(dialog) + "\"");
}

// Every drop-down list of the communication settings shows the labels of its table.
void CheckLineLists(HWND dialog) {
    const struct {
        int id;
        const OptionRow *table;
    } lists[] = {{com_ids::kModel, rukht::kHtTypeOptions},     {com_ids::kPort, rukht::kPortOptions},
                 {com_ids::kMode, rukht::kModeOptions},        {com_ids::kBaud, rukht::kBaudOptions},
                 {com_ids::kCrcType, rukht::kCrcTypeOptions},  {com_ids::kSendCode, rukht::kSendCodeOptions},
                 {com_ids::kProtocol, rukht::kProtocolOptions}};
    int faults = 0;
    for (const auto &list : lists) {
        const std::vector<std::string> entries = Entries(GetDlgItem(dialog, list.id));
        faults += entries.empty();
        for (const std::string &entry : entries)
            if (!IsLabelOf(list.table, entry)) {
                ++faults;
                std::printf("  list %d: entry \"%s\"\n", list.id, entry.c_str());
            }
    }
    Check(faults == 0, "ComPropertiesDlg: every drop-down list holds the labels of its choices");
}

// The dialog as the screen shows it, into a 24-bit .bmp.
void Picture(HWND dialog, const std::string &folder, const char *name) {
    if (folder.empty()) return;
    SetForegroundWindow(dialog);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    Sleep(300);
    RECT place;
    GetWindowRect(dialog, &place);
    const int width = place.right - place.left, height = place.bottom - place.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    GdiFlush();
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{0x4D42,
                          static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + stride * height), 0,
                          0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    std::ofstream out(folder + "\\" + name + ".bmp", std::ios::binary);
    out.write(reinterpret_cast<const char *>(&file), sizeof file);
    out.write(reinterpret_cast<const char *>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char *>(bits), static_cast<std::streamsize>(stride) * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

int Progress(HWND dialog) { return static_cast<int>(Ask(GetDlgItem(dialog, main_ids::kProgress), PBM_GETPOS)); }

int ProgressHigh(HWND dialog) {
    return static_cast<int>(Ask(GetDlgItem(dialog, main_ids::kProgress), PBM_GETRANGE, FALSE));
}

bool RunEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, main_ids::kRun)) != FALSE; }

struct Session {
    std::string pictures;
    bool cancelSession = true;
    ComSetting upload;  // the record of the upload session, as the host passed it
};

// What the main dialog shows of the record: its labels and the file name.
void CheckShownSettings(HWND main, const ComSetting &record) {
    const std::string type = Text(GetDlgItem(main, main_ids::kTypeLabel));
    const std::string direct = Text(GetDlgItem(main, main_ids::kDirectLabel));
    const std::string file = Text(GetDlgItem(main, main_ids::kFileTypeLabel));
    const std::string name = Text(GetDlgItem(main, main_ids::kFileName));
    Check(type == Label(rukht::kHtTypeOptions, record.httype), "RukHtComDlg: the model \"" + type + "\"");
    Check(direct == Label(rukht::kDirectOptions, record.direct), "RukHtComDlg: the direction \"" + direct + "\"");
    Check(file == Label(rukht::kFileTypeOptions, record.filetype), "RukHtComDlg: the file type \"" + file + "\"");
    Check(name == record.filename, "RukHtComDlg: the file name \"" + name + "\"");
}

// The first session: every dialog's layout, an upload with its progress, then "終了".
void DriveUpload(const Session &session) {
    HWND main = FindDialog(ui::MainDialogTable());
    Check(main != nullptr, "the main dialog opens");
    if (main == nullptr) return;
    CheckLayout(main, ui::MainDialogTable());
    CheckShownSettings(main, session.upload);

    Press(main, main_ids::kComSettings);
    HWND com = FindDialog(ui::ComSettingsDialogTable());
    Check(com != nullptr && GetWindow(com, GW_OWNER) == main, "通信設定 opens, owned by the main dialog");
    if (com != nullptr) {
        CheckLayout(com, ui::ComSettingsDialogTable());
        CheckLineLists(com);
        Picture(com, session.pictures, "com-settings-dialog");
        PostMessageW(com, WM_CLOSE, 0, 0);  // the close box: as キャンセル
        Check(Gone(com), "the close box ends 通信設定");
    }

    Press(main, main_ids::kFileSettings);
    HWND file = FindDialog(ui::FileSettingsDialogTable());
    Check(file != nullptr, "ファイル設定 opens");
    if (file != nullptr) {
        CheckLayout(file, ui::FileSettingsDialogTable());
        Picture(file, session.pictures, "file-settings-dialog");
        HWND items = GetDlgItem(file, ui::file_ids::kInputItems);
        Ask(items, LB_SETSEL, TRUE, 0);
        PostMessageW(file, WM_COMMAND, MAKEWPARAM(ui::file_ids::kInputItems, LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(items));
        HWND name = FindDialog(ui::ItemNameDialogTable());
        Check(name != nullptr, "a double click on an item opens 名称変更");
        if (name != nullptr) {
            CheckLayout(name, ui::ItemNameDialogTable());
            Picture(name, session.pictures, "item-name-dialog");
            PostMessageW(name, WM_COMMAND, IDCANCEL, 0);  // Escape
            Check(Gone(name), "Escape ends 名称変更");
        }
        Press(file, ui::file_ids::kCancel);
        Check(Gone(file), "キャンセル ends ファイル設定");
    }

    Press(main, main_ids::kRun);
    int fullest = 0, high = 0;
    std::vector<std::string> statuses;
    bool pictured = false;
    WaitFor(
        [&] {
            const int position = Progress(main);
            high = ProgressHigh(main);
            fullest = position > fullest ? position : fullest;
            const std::string status = Text(GetDlgItem(main, main_ids::kStatusText));
            if (statuses.empty() || statuses.back() != status) statuses.push_back(status);
            if (!pictured && high > 0 && position * 2 >= high) {
                Picture(main, session.pictures, "main-dialog");
                pictured = true;
            }
            return !RunEnabled(main) ? false : fullest > 0;
        },
        60000);
    Check(fullest > 0 && fullest <= high, "the progress bar moved during the upload");
    Check(statuses.size() >= 2,
          "the status box changed during the upload (" + std::to_string(statuses.size()) + " texts)");
    const std::string last = Text(GetDlgItem(main, main_ids::kStatusText));
    Check(last == "ファイル受信 : 正常終了", "the status box ends with \"" + last + "\"");
    Press(main, main_ids::kExit);
    Check(Gone(main), "終了 ends the main dialog");
}

// The second session: a slow upload cancelled with "中断".
void DriveCancel() {
    HWND main = FindDialog(ui::MainDialogTable());
    Check(main != nullptr, "the main dialog opens again");
    if (main == nullptr) return;
    Press(main, main_ids::kRun);
    std::string status;
    Check(WaitFor([&] {
              status = Text(GetDlgItem(main, main_ids::kStatusText));
              return Progress(main) > 0;
          }),
          "the slow upload starts (" + status + ")");
    Press(main, main_ids::kAbort);
    Check(WaitFor([&] { return RunEnabled(main); }), "中断 ends the run");
    Press(main, main_ids::kExit);
    Check(Gone(main), "終了 ends the main dialog");
}

// The third session, from the keyboard alone: Space on "実行", which has the focus when the
// dialog opens; "中断" has it during the run and "実行" again afterwards; Tab moves it to
// "終了", and Escape closes the dialog.
void DriveKeyboard() {
    HWND main = FindDialog(ui::MainDialogTable());
    Check(main != nullptr, "the main dialog opens for the keyboard");
    if (main == nullptr) return;
    Check(WaitFor([&] { return Focused(main, main_ids::kRun); }), "実行 has the focus when the dialog opens");
    Check(TypeKey("space"), "Space typed");
    bool running = false, abortFocused = false;
    WaitFor(
        [&] {
            if (!RunEnabled(main)) {
                running = true;
                abortFocused = abortFocused || Focused(main, main_ids::kAbort);
            }
            return running && RunEnabled(main);
        },
        60000);
    Check(running, "Space on 実行 ran the upload");
    Check(abortFocused, "中断 has the focus during the run");
    Check(WaitFor([&] { return Focused(main, main_ids::kRun); }, 5000), "実行 has the focus after the run");
    Check(TypeKey("Tab") && WaitFor([&] { return Focused(main, main_ids::kExit); }, 5000),
          "Tab moves the focus to 終了");
    Check(TypeKey("Escape"), "Escape typed");
    Check(Gone(main), "Escape ends the main dialog");
}

DWORD WINAPI DriveAll(void *context) {
    const Session &session = *static_cast<const Session *>(context);
    DriveUpload(session);
    if (session.cancelSession) DriveCancel();
    DriveKeyboard();
    return 0;
}

ComSetting UploadRecord(int port, const std::string &file) {
    static ComSetting record;
    RukHTComSetEnable(&record);
    record.setting = 3;
    record.comset.mode = 1;
    record.comset.port = 1 << (port - 1);
    record.direct = 1;
    record.filetype = 16;
    record.itemedit = 2;
    std::snprintf(record.filename, sizeof record.filename, "%s", file.c_str());
    std::snprintf(record.ht_fname, sizeof record.ht_fname, "%s", "MASTER");
    return record;
}

// The lines of a file named in code page 932, opened by its UTF-16 name.
long LinesOf(const std::string &path) {
    FILE *in = _wfopen(Wide(path).c_str(), L"rb");
    if (in == nullptr) return -1;
    long lines = 0;
    for (int c; (c = std::fgetc(in)) != EOF;) lines += c == '\n';
    std::fclose(in);
    return lines;
}

std::string StatusResult(int32_t *result) {
    char message[1024] = "";
    RukHTStatusGet(message, result, nullptr, nullptr);
    return message;
}

}  // namespace

int main(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 5) {
        std::fprintf(stderr, "usage: dialog_driver UPLOAD_PORT CANCEL_PORT KEYS_PORT FOLDER [PICTURES]\n");
        return 2;
    }
    const int cancelPort = std::atoi(argv[2]);
    g_folder = argv[4];
    Session session;
    session.pictures = argc > 5 ? argv[5] : "";
    session.cancelSession = cancelPort != 0;
    // A file name in double-byte characters, one of them ending in the byte of "\".
    const std::string uploaded = g_folder + "\\在庫表.CSV";
    session.upload = UploadRecord(std::atoi(argv[1]), uploaded);
    HANDLE driver = CreateThread(nullptr, 0, DriveAll, &session, 0, nullptr);

    ComSetting host = session.upload;
    const int32_t end = RukHTComFunc(&host);
    int32_t result = -1;
    const std::string message = StatusResult(&result);
    Check(end != -1, "RukHTComFunc ran the dialog (" + std::to_string(end) + ")");
    Check(result == 0, "the upload succeeded: " + message);
    Check(LinesOf(uploaded) == 300, "the file holds the 300 records (" + std::to_string(LinesOf(uploaded)) + ")");
    Check(uploaded == host.filename, "the record handed back names the file");

    if (session.cancelSession) {
        const std::string cancelled = g_folder + "\\SLOW.CSV";
        ComSetting second = UploadRecord(cancelPort, cancelled);
        RukHTComFunc(&second);
        const std::string cancelMessage = StatusResult(&result);
        Check(result == HTE_CANCEL,
              "中断 ended the upload as cancelled (" + std::to_string(result) + ", " + cancelMessage + ")");
        const long kept = LinesOf(cancelled);
        Check(kept > 0 && kept < 400, "the cancelled upload kept what was acknowledged (" + std::to_string(kept) + ")");
    }

    const std::string typed = g_folder + "\\KEYS.CSV";
    ComSetting keys = UploadRecord(std::atoi(argv[3]), typed);
    const int32_t keysEnd = RukHTComFunc(&keys);
    const std::string keysMessage = StatusResult(&result);
    Check(keysEnd == 2048, "the keyboard's Escape closed the dialog as 終了 (" + std::to_string(keysEnd) + ")");
    Check(result == 0 && LinesOf(typed) == 30,
          "the upload run from the keyboard stored its 30 records (" + keysMessage + ")");

    WaitForSingleObject(driver, 60000);
    std::printf("%d faults\n", g_faults);
    return g_faults == 0 ? 0 : 1;
}
