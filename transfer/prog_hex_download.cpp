// RukHTDownloadProgHex: loads a .HEX program into a RAV1000 or VAZ2600 terminal through our
// installer library, loaded at run time. The installer pumps our messages while it installs,
// so the 500 ms pump timer reports its progress and passes a cancel on to it.
//
// Divisions: the installer library; the progress timer; the download.
#include "transfer/prog_hex_download.h"
#include "transfer/prog_syn_download.h"

#include <cstdio>
#include <cstring>

#include "huduty/hud_installer.h"
#include "platform/files.h"
#include "platform/library_loader.h"
#include "platform/message_pump.h"
#include "protocol/ht_status.h"
#include "protocol/line_protocol.h"
#include "serial/port_devices.h"
#include "store/file_path.h"
#include "transfer/transfer_common.h"
#include "transfer/transfer_guard.h"

namespace rukht {
namespace {

constexpr int kPathSize = 2048;
constexpr uint32_t kProgressPeriodMs = 500;
const char kInstallerMissingMessage[] = "送受信ライブラリが見つかりません";

// ---- The installer library ---------------------------------------------------------------

struct Installer {
    void *library;
    decltype(&Hud_ComOpen) comOpen;
    decltype(&Hud_ComClose) comClose;
    decltype(&Hud_APInstall) apInstall;
    decltype(&Hud_Suspend) suspend;
    decltype(&Hud_GetProcess) getProcess;
    // Our own installer's extras; another installer may lack them.
    decltype(&Hud_SetPortDevice) setPortDevice;
    decltype(&Hud_SetMessagePump) setMessagePump;
};

Installer g_installer;
int32_t g_context;          // the InstallerContext of the running download
bool g_installing = false;  // Hud_APInstall runs: the progress timer serves only it

template <typename Fn>
bool Find(Fn *fn, const char *name) {
    *fn = reinterpret_cast<Fn>(FindEntryPoint(g_installer.library, name));
    return *fn != nullptr;
}

void HUD_CALL PumpForInstaller() { PumpMessages(); }

// ---- The download ------------------------------------------------------------------------

// The installer result as the library's result, with its message.
int32_t MapInstallResult(int32_t installed) {
    HTStatus &status = Status();
    if (installed == HUD_OK) return 0;
    if (installed == HUD_SUSPENDED || installed == HUD_SUSPENDED_ALT) {
        status.result = HTE_CANCEL;
        PostStatus(kUserAbortMessage);
    } else if (installed == HUD_TIMEOUT) {
        status.result = HTE_TIMEOUT;
        PostStatus("タイムアウト");
    } else {
        status.result = HTE_FAIL;
        PostStatus(kExceptionMessage);
    }
    return status.result;
}

// Exactly three characters of the name ("001" for none); a shorter name is sent as it is.
void TerminalId(const char *htName, char id[4]) {
    const char *name = htName && htName[0] ? htName : "001";
    size_t n = 0;
    while (n < 3 && name[n] != '\0') {
        id[n] = name[n];
        ++n;
    }
    id[n] = '\0';
}

int32_t RunInstall(const char *htName, const char *path, const ComSet *comSet) {
    HTStatus &status = Status();
    // The line is chosen as RukHTPortOpen chooses it, and opened by the installer.
    int32_t port = PortNumberFor(comSet->port);
    if (g_installer.setPortDevice) g_installer.setPortDevice(port, PortDevicePath(port));
    const int32_t openRecord[7] = {BaudRateFor(comSet->baud), 0, 1, 0, 0, 3000, 3};
    g_context = 0;
    if (g_installer.comOpen(&g_context, port, 0, openRecord) != 0) {
        status.result = HTE_OPEN;
        return HTE_OPEN;
    }
    PostStatus(kPortOpenedMessage);
    PumpMessages();
    int timer = StartPumpTimer(kProgressPeriodMs, InstallProgressTick, nullptr);
    PostStatus("プログラムダウンロード待ち.....");
    int64_t size = FileSize(path);
    status.total = size > 0 && size <= INT32_MAX ? static_cast<int32_t>(size) : 0;
    char id[4];
    TerminalId(htName, id);

    if (g_installer.setMessagePump) g_installer.setMessagePump(PumpForInstaller);
    g_installing = true;
    int32_t installed = g_installer.apInstall(g_context, id, path, status.total, 1, 0);
    g_installing = false;  // a tick due while the result is posted must not cover it
    if (g_installer.setMessagePump) g_installer.setMessagePump(nullptr);
    int32_t result = MapInstallResult(installed);

    g_installer.comClose(g_context);
    StopPumpTimer(timer);
    g_context = 0;
    return result;
}

}  // namespace

bool LoadInstaller() {
    if (g_installer.library == nullptr) g_installer.library = LoadRuntimeLibrary("HUDUTY.dll");
    bool found = g_installer.library != nullptr && Find(&g_installer.comOpen, "Hud_ComOpen") &&
                 Find(&g_installer.comClose, "Hud_ComClose") && Find(&g_installer.apInstall, "Hud_APInstall") &&
                 Find(&g_installer.suspend, "Hud_Suspend") && Find(&g_installer.getProcess, "Hud_GetProcess");
    if (!found) {
        UnloadInstaller();
        return false;
    }
    Find(&g_installer.setPortDevice, "Hud_SetPortDevice");
    Find(&g_installer.setMessagePump, "Hud_SetMessagePump");
    return true;
}

void UnloadInstaller() {
    FreeRuntimeLibrary(g_installer.library);
    g_installer = Installer{};
}

// ---- The progress timer ------------------------------------------------------------------

void InstallProgressTick(void *) {
    if (!g_installing) return;
    HTStatus &status = Status();
    if (status.running == 0) {
        g_installer.suspend(g_context);  // again at every tick until the install ends
        return;
    }
    int32_t progress[6] = {0, 0, 0, 0, 0, 0};
    g_installer.getProcess(g_context, progress);
    status.count = static_cast<int32_t>(int64_t{status.total} * progress[5] / 100);
    PostFormatted(kProgramProgressFormat, status.count, status.total);
}

int32_t CheckHexProgram(const char *path, char *message) {
    if (!LoadInstaller()) {
        std::snprintf(message, 256, "%s", kInstallerMissingMessage);
        return HTE_FAIL;
    }
    UnloadInstaller();
    if (!FileExists(path)) {
        std::snprintf(message, 256, "%s", "プログラムファイルオープンエラー");
        return HTE_FILE;
    }
    message[0] = '\0';
    return 0;
}

int32_t DownloadProgHex(const char *htName, const char *folder, const char *fileName, const ComSet *comSet) {
    HTStatus &status = Status();
    if (!LoadInstaller()) {
        status.result = HTE_FAIL;
        PostStatus(kInstallerMissingMessage);
        return HTE_FAIL;
    }
    BeginTransfer(0);
    char path[kPathSize];
    ResolveFilePath(folder, fileName, path, sizeof path);
    PostStatus(kPortInitMessage);

    int32_t result = HTE_FAIL;
    if (comSet != nullptr) {
        result = RunInstall(htName, path, comSet);
    } else {
        status.result = HTE_FAIL;
        PostStatus(kExceptionMessage);
    }
    if (result == 0) {
        // The progress timer may not have ticked after the last block: the whole file went.
        status.count = status.total;
        PostStatus("ファイル送信 : 正常終了");
    }
    UnloadInstaller();
    status.running = 0;
    return result;
}

}  // namespace rukht

extern "C" RUKHT_API int32_t RUKHT_CALL RukHTDownloadProgHex(const char *htName, const char *folder,
                                                             const char *fileName, const ComSet *comSet) {
    rukht::TransferGuard guard;
    if (!guard.acquired()) return HTE_FAIL;  // another thread's transfer runs
    return rukht::DownloadProgHex(htName, folder, fileName, comSet);
}
