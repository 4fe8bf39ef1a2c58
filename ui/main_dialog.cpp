// The main communication dialog "RukHtComDlg": the settings shown, the two settings dialogs,
// settings files loaded and saved, and the configured run with its status text, progress bar
// and abort; RukHTComFunc hands the record back when it closes.
#include <cstdio>
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "protocol/ht_status.h"
#include "settings/merge_setting.h"
#include "settings/normalise_setting.h"
#include "settings/option_tables.h"
#include "settings/setting_values.h"
#include "store/file_path.h"
#include "ui/choice_controls.h"
#include "ui/configured_run.h"
#include "ui/control_ids.h"
#include "ui/dialog_tables.h"
#include "ui/file_choosers.h"
#include "ui/front_end.h"
#include "ui/settings_dialogs.h"
#include "ui/windowing_platform.h"

namespace rukht::ui {
namespace {

using namespace main_ids;

constexpr int32_t kAutoStartBit = 1;
constexpr int32_t kAutoCloseBit = 2;
constexpr int32_t kOffersSave = 1;
constexpr int32_t kOffersLoad = 2;
constexpr int kSettingsFileMask = 256;

const int kIdleCommands[] = {kRun, kExit, kComSettings, kFileSettings, kAutoStart, kAutoClose};

class MainDialogLogic : public DialogLogic {
  public:
    bool opened = false;

    void Open(DialogHandle dialog) override {
        opened = true;
        SetMainDialog(dialog);
        DialogPlatform &p = Platform();
        CenterDialog(dialog);
        p.SetSmallIcon(dialog, kWindowIcon);
        NormaliseSetting(0, &HostSetting(), &WorkingSetting());
        ShowSettings(dialog);
        ShowAutorun(dialog);
        EnableIdle(dialog);
        p.SetProgressRange(dialog, kProgress, 0, 100);
        p.SetProgressPosition(dialog, kProgress, 0);
        p.SetFocus(dialog, kRun);
        if (WorkingSetting().autorun & kAutoStartBit) Run(dialog, true);
    }

    void Command(DialogHandle dialog, int id, Notification) override {
        switch (id) {
        case kExit: Exit(dialog); return;
        case kLoadSettings: LoadSettings(dialog); break;
        case kSaveSettings: SaveSettings(dialog); break;
        case kFileSettings:
            RunFileSettingsDialog();
            ShowFileLabels(dialog);
            break;
        case kComSettings:
            RunComSettingsDialog();
            ShowChoiceLabel(dialog, kTypeLabel, kHtTypeOptions, WorkingSetting().httype);
            ShowFileLabels(dialog);
            break;
        case kAbort: RukHTCancelCom(); return;
        case kRun: Run(dialog, false); return;
        default: return;  // 1, the Enter key, and the rest: nothing
        }
        ClearStatus(dialog);
    }

  private:
    static void ShowFileLabels(DialogHandle dialog) {
        const ComSetting &w = WorkingSetting();
        ShowChoiceLabel(dialog, kDirectLabel, kDirectOptions, w.direct);
        ShowChoiceLabel(dialog, kFileTypeLabel, kFileTypeOptions, w.filetype);
        Platform().SetText(dialog, kFileName, w.filename);
    }

    static void ShowSettings(DialogHandle dialog) {
        ShowChoiceLabel(dialog, kTypeLabel, kHtTypeOptions, WorkingSetting().httype);
        ShowFileLabels(dialog);
    }

    static void ShowAutorun(DialogHandle dialog) {
        Platform().SetCheck(dialog, kAutoStart, (WorkingSetting().autorun & kAutoStartBit) != 0);
        Platform().SetCheck(dialog, kAutoClose, (WorkingSetting().autorun & kAutoCloseBit) != 0);
    }

    // `focus`: where the keyboard focus goes (kNoControlId: it stays). It moves before "中断"
    // is disabled, so that the keyboard never ends on a disabled control, where the system
    // would leave no control with the focus and Tab, Enter and Escape would reach nothing.
    static void EnableIdle(DialogHandle dialog, int focus = kNoControlId) {
        DialogPlatform &p = Platform();
        for (int id : kIdleCommands) p.Enable(dialog, id, true);
        p.Enable(dialog, kLoadSettings, (HostSetting().setting & kOffersLoad) != 0);
        p.Enable(dialog, kSaveSettings, (HostSetting().setting & kOffersSave) != 0);
        if (focus != kNoControlId) p.SetFocus(dialog, focus);
        p.Enable(dialog, kAbort, false);
    }

    // During a run only "中断" takes commands: the focus is there before the rest is disabled.
    static void EnableRunning(DialogHandle dialog) {
        DialogPlatform &p = Platform();
        p.Enable(dialog, kAbort, true);
        p.SetFocus(dialog, kAbort);
        for (int id : kIdleCommands) p.Enable(dialog, id, false);
        p.Enable(dialog, kLoadSettings, false);
        p.Enable(dialog, kSaveSettings, false);
    }

    // After a run the focus is on what the user needs next: "終了" when the run was not the
    // user's own step (it started by itself, or the dialog was to close by itself after it),
    // "実行" to run again otherwise.
    static int FocusAfterRun(bool startedAutomatically) {
        return startedAutomatically || (WorkingSetting().autorun & kAutoCloseBit) ? kExit : kRun;
    }

    static void ClearStatus(DialogHandle dialog) {
        Platform().SetText(dialog, kStatusText, "");
        Platform().SetProgressPosition(dialog, kProgress, 0);
    }

    static void TakeAutorun(DialogHandle dialog) {
        WorkingSetting().autorun = (Platform().IsChecked(dialog, kAutoStart) ? kAutoStartBit : 0) +
                                   (Platform().IsChecked(dialog, kAutoClose) ? kAutoCloseBit : 0);
    }

    // "終了": the working record's choices with the host's masks and edit flags.
    void Exit(DialogHandle dialog) {
        if (!Platform().IsEnabled(dialog, kExit)) return;  // refused while a run goes on
        MergeSetting(&WorkingSetting(), &HostSetting(), &WorkingSetting());
        Platform().EndDialog(dialog, RUKHT_DIALOG_CLOSED);
        closed_ = true;
    }

    // An upload that replaces an existing file asks first; false when the user declined.
    static bool MayOverwrite(DialogHandle dialog) {
        const ComSetting &w = WorkingSetting();
        const bool replaces = w.filename_edit == 1 && w.direct == kDirectionUpload &&
                              (w.filetype == kFileXls || (w.filetype == kFileCsv && w.csv.openmode == kCsvOverwrite));
        if (!replaces) return true;
        char path[512];
        ResolveFilePath("", w.filename, path, sizeof path);
        if (!FileExists(path)) return true;
        return ShowDialogMessage(dialog, "ファイルを上書きしてもよろしいですか？", MessageButtons::OkCancel) ==
               kMessageOk;
    }

    void Run(DialogHandle dialog, bool startedAutomatically) {
        DialogPlatform &p = Platform();
        const ComSetting &w = WorkingSetting();
        if ((w.dataitem_edit & 1) && (w.itemedit & 1) && w.edittbl.out_itno[0] == 0) {
            ShowDialogMessage(dialog, "[ファイル設定]で出力項目を指定してください");
            p.SetFocus(dialog, kFileSettings);
            return;
        }
        if (!MayOverwrite(dialog)) {
            p.SetFocus(dialog, kFileSettings);
            return;
        }
        TakeAutorun(dialog);
        EnableRunning(dialog);
        const int32_t result = RunConfigured();
        if ((WorkingSetting().autorun & kAutoCloseBit) && result == 0) {
            p.Enable(dialog, kExit, true);
            Exit(dialog);
            return;
        }
        EnableIdle(dialog, FocusAfterRun(startedAutomatically));
    }

    void LoadSettings(DialogHandle dialog) {
        char path[512];
        std::snprintf(path, sizeof path, "%s", RememberedSettingsPath());
        if (!ChooseFile(path, kSettingsFileMask, 0)) return;
        RememberSettingsPath(path);
        RukHTComSettingGet(path, &HostSetting());
        NormaliseSetting(0, &HostSetting(), &WorkingSetting());
        ShowSettings(dialog);
        ShowAutorun(dialog);
        if (WorkingSetting().autorun & kAutoStartBit) Run(dialog, true);
    }

    void SaveSettings(DialogHandle dialog) {
        TakeAutorun(dialog);
        ComSetting merged;
        MergeSetting(&WorkingSetting(), &HostSetting(), &merged);
        char path[512];
        std::snprintf(path, sizeof path, "%s", RememberedSettingsPath());
        if (ChooseFile(path, kSettingsFileMask, 3)) RukHTComSettingPut(path, &merged);
        RememberSettingsPath(path);
    }

    // A chosen path longer than the remembered path holds is used, but not remembered: a cut
    // path would name another file next time.
    static void RememberSettingsPath(const char *path) {
        if (std::strlen(path) <= static_cast<size_t>(kRememberedPathChars))
            std::memcpy(RememberedSettingsPath(), path, std::strlen(path) + 1);
    }

    bool closed_ = false;
};

// While the dialog is open, the event loop and the boxes of its thread are the dialog
// platform's; another thread (a host's transfer there) keeps what it had, since a windowing
// back end may only be driven from the thread that runs it.
std::atomic<std::thread::id> g_dialogThread{};  // read by every thread that pumps
std::atomic<PumpStep> g_previousPump{nullptr};
std::atomic<MessageBoxHandler> g_previousBox{nullptr};

bool OnDialogThread() { return std::this_thread::get_id() == g_dialogThread; }

void PumpCurrentPlatform() {
    if (!OnDialogThread()) {
        if (const PumpStep previous = g_previousPump.load()) previous();
        return;
    }
    if (DialogPlatform *platform = CurrentPlatform()) platform->PumpEvents();
}

// The library's own boxes (a settings file that cannot be opened) on the dialogs' platform,
// owned by the dialog on top.
int ShowOnCurrentPlatform(const char *text, const char *title, MessageButtons buttons) {
    if (!OnDialogThread()) {
        const MessageBoxHandler previous = g_previousBox.load();
        return previous ? previous(text, title, buttons) : ShowSystemMessageBox(text, title, buttons);
    }
    return Platform().ShowMessage(nullptr, text, buttons);
}

}  // namespace

int RunMainDialog() {
    MainDialogLogic logic;
    g_dialogThread = std::this_thread::get_id();
    g_previousPump = SetMessagePump(PumpCurrentPlatform);
    g_previousBox = SetMessageBoxHandler(ShowOnCurrentPlatform);
    const int end = Platform().RunModal(MainDialogTable(), logic);
    SetMessageBoxHandler(g_previousBox.load());
    SetMessagePump(g_previousPump.load());
    SetMainDialog(nullptr);
    return logic.opened ? end : -1;
}

}  // namespace rukht::ui

using namespace rukht::ui;

extern "C" RUKHT_API int32_t RUKHT_CALL RukHTComFunc(ComSetting *setting) {
    // One dialog at a time: every front-end record is shared (a second call from inside the
    // first, a progress callback for instance, gets -1 and its record stays as it is).
    if (MainDialog() != nullptr) return -1;
    // Tests and front ends that drive the dialogs themselves set a platform; otherwise the
    // windowing one of this build, when it can start.
    DialogPlatform *platform = CurrentPlatform();
    const bool started = platform == nullptr;
    if (started) platform = StartWindowingPlatform();
    if (platform == nullptr) return -1;
    SetCurrentPlatform(platform);
    UseHostSetting(setting);
    const int end = RunMainDialog();
    if (end != -1) HostSetting() = WorkingSetting();
    if (started) {
        SetCurrentPlatform(nullptr);
        StopWindowingPlatform(platform);
    }
    return end;
}
