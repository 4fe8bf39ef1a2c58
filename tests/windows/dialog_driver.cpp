// The dialogs of RukHTCom.dll on a display, as a user meets them, under Wine: the main thread
// calls RukHTComFunc as a host does, and a second thread acts on the windows as a user would,
// through the messages any Windows automation uses (WM_COMMAND, WM_CLOSE, GetDlgItem), and
// reads what they show. wine_dialogs.sh runs it against two simulated terminals.
//
//   dialog_driver UPLOAD_PORT CANCEL_PORT FOLDER [PICTURES]
//
// UPLOAD_PORT plays an upload of 300 records, CANCEL_PORT a slow one of 400 that is cancelled.
// FOLDER gets the uploaded files; PICTURES (optional) a .bmp of each dialog. Prints one line per
// check and exits 0 when all held.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "ui/control_ids.h"
#include "ui/dialog_tables.h"

namespace {

namespace ui = rukht::ui;
namespace main_ids = rukht::ui::main_ids;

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

HWND FindDialog(const ui::DialogTable &layout) {
    HWND found = nullptr;
    WaitFor([&] {
        found = FindWindowA("#32770", layout.title);
        return found != nullptr && IsWindowVisible(found);
    });
    return found;
}

bool Gone(HWND dialog) {
    return WaitFor([&] { return !IsWindow(dialog); });
}

// A click as the dialog receives it: the button's BN_CLICKED, posted to the dialog's queue.
void Press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A question to a control of the dialog's thread, which answers when it next handles its
// messages (during a transfer, at each status message); 0 when it does not answer in time.
LRESULT Ask(HWND control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(control, message, wParam, lParam, SMTO_NORMAL, 5000, &answer)) return 0;
    return static_cast<LRESULT>(answer);
}

std::string Text(HWND control) {
    char text[2048] = "";
    Ask(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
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
        char className[64] = "";
        GetClassNameA(child, className, sizeof className);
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
        const bool captioned = row.kind == ui::ControlKind::Edit || row.kind == ui::ControlKind::DropDownList ||
                               row.kind == ui::ControlKind::ItemList || row.kind == ui::ControlKind::Icon ||
                               row.kind == ui::ControlKind::ProgressBar || row.caption == nullptr ||
                               row.id != ui::kNoControlId || Text(child) == row.caption;
        if (_stricmp(className, ClassOf(row.kind)) != 0 || !placed || !named || !captioned) {
            ++faults;
            std::printf("  row %d (id %d, %s): at %ld,%ld-%ld,%ld, want %ld,%ld-%ld,%ld, id %d, \"%s\"\n", i, row.id,
                        className, got.left, got.top, got.right, got.bottom, want.left, want.top, want.right,
                        want.bottom, id, Text(child).c_str());
        }
    }
    Check(faults == 0, std::string(layout.resource) + ": every control at its place, with its id, class and caption");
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
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + stride * height),
                          0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    std::ofstream out(folder + "\\" + name + ".bmp", std::ios::binary);
    out.write(reinterpret_cast<const char *>(&file), sizeof file);
    out.write(reinterpret_cast<const char *>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char *>(bits), static_cast<std::streamsize>(stride) * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

int Progress(HWND dialog) {
    return static_cast<int>(Ask(GetDlgItem(dialog, main_ids::kProgress), PBM_GETPOS));
}

int ProgressHigh(HWND dialog) {
    return static_cast<int>(Ask(GetDlgItem(dialog, main_ids::kProgress), PBM_GETRANGE, FALSE));
}

bool RunEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, main_ids::kRun)) != FALSE; }

struct Session {
    std::string pictures;
    bool uploadSession = true;
};

// The first session: every dialog's layout, an upload with its progress, then "終了".
void DriveUpload(const Session &session) {
    HWND main = FindDialog(ui::MainDialogTable());
    Check(main != nullptr, "the main dialog opens");
    if (main == nullptr) return;
    CheckLayout(main, ui::MainDialogTable());

    Press(main, main_ids::kComSettings);
    HWND com = FindDialog(ui::ComSettingsDialogTable());
    Check(com != nullptr && GetWindow(com, GW_OWNER) == main, "通信設定 opens, owned by the main dialog");
    if (com != nullptr) {
        CheckLayout(com, ui::ComSettingsDialogTable());
        Picture(com, session.pictures, "com-settings-dialog");
        PostMessageA(com, WM_CLOSE, 0, 0);  // the close box: as キャンセル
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
        PostMessageA(file, WM_COMMAND, MAKEWPARAM(ui::file_ids::kInputItems, LBN_DBLCLK), reinterpret_cast<LPARAM>(items));
        HWND name = FindDialog(ui::ItemNameDialogTable());
        Check(name != nullptr, "a double click on an item opens 名称変更");
        if (name != nullptr) {
            CheckLayout(name, ui::ItemNameDialogTable());
            Picture(name, session.pictures, "item-name-dialog");
            PostMessageA(name, WM_COMMAND, IDCANCEL, 0);  // Escape
            Check(Gone(name), "Escape ends 名称変更");
        }
        Press(file, ui::file_ids::kCancel);
        Check(Gone(file), "キャンセル ends ファイル設定");
    }

    Press(main, main_ids::kRun);
    int fullest = 0, high = 0;
    std::vector<std::string> statuses;
    bool pictured = false;
    WaitFor([&] {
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
    }, 60000);
    Check(fullest > 0 && fullest <= high, "the progress bar moved during the upload");
    Check(statuses.size() >= 2, "the status box changed during the upload (" + std::to_string(statuses.size()) + " texts)");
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

DWORD WINAPI DriveBoth(void *context) {
    const Session &session = *static_cast<const Session *>(context);
    DriveUpload(session);
    DriveCancel();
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

long LinesOf(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    long lines = 0;
    for (char c; in.get(c);) lines += c == '\n';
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
    if (argc < 4) {
        std::fprintf(stderr, "usage: dialog_driver UPLOAD_PORT CANCEL_PORT FOLDER [PICTURES]\n");
        return 2;
    }
    const std::string folder = argv[3];
    Session session;
    session.pictures = argc > 4 ? argv[4] : "";
    HANDLE driver = CreateThread(nullptr, 0, DriveBoth, &session, 0, nullptr);

    const std::string uploaded = folder + "\\STOCK.CSV";
    ComSetting host = UploadRecord(std::atoi(argv[1]), uploaded);
    const int32_t end = RukHTComFunc(&host);
    int32_t result = -1;
    const std::string message = StatusResult(&result);
    Check(end != -1, "RukHTComFunc ran the dialog (" + std::to_string(end) + ")");
    Check(result == 0, "the upload succeeded: " + message);
    Check(LinesOf(uploaded) == 300, "the file holds the 300 records (" + std::to_string(LinesOf(uploaded)) + ")");
    Check(uploaded == host.filename, "the record handed back names the file");

    const std::string cancelled = folder + "\\SLOW.CSV";
    ComSetting second = UploadRecord(std::atoi(argv[2]), cancelled);
    RukHTComFunc(&second);
    const std::string cancelMessage = StatusResult(&result);
    Check(result == HTE_CANCEL, "中断 ended the upload as cancelled (" + std::to_string(result) + ", " + cancelMessage + ")");
    const long kept = LinesOf(cancelled);
    Check(kept > 0 && kept < 400, "the cancelled upload kept what was acknowledged (" + std::to_string(kept) + ")");

    WaitForSingleObject(driver, 60000);
    std::printf("%d faults\n", g_faults);
    return g_faults == 0 ? 0 : 1;
}
