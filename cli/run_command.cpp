// rukht run: the job of a settings file (a dialog's "設定の書出", or `rukht settings write`)
// run unattended through RukHTRunComSetting, with the console's progress display and Ctrl-C.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "RukHTCom.h"
#include "cli/commands.h"
#include "cli/console_input.h"
#include "cli/settings_text.h"
#include "cli/transfer_run.h"

namespace rukht::cli {
namespace {

const char kUsage[] =
    "usage: rukht run [--device PATH] FILE.RHS\n"
    "Runs the job of the settings file FILE.RHS as the dialog's run does: an upload into a CSV\n"
    "file, a workbook or a database table, a download of one of them or of a menu, or a program\n"
    "download (.SYN, .HEX). Relative file names in it mean the current folder.\n"
    "  --device PATH         the serial device of the job's COM port (default /dev/ttyS<N-1>)\n"
    "  --help                this text\n"
    "Exit status: 0 when the transfer ended normally, 1 when it failed, 2 for a bad command\n"
    "line or a settings file that cannot be read.\n";

constexpr int kPorts = 8;
constexpr int32_t kProgramFile = 1;

int Fail(const std::string &problem) {
    std::fprintf(stderr, "rukht run: %s\n", problem.c_str());
    return 2;
}

}  // namespace

int RunJob(int argc, char **argv) {
    std::string device, path;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--device" && i + 1 < argc) device = argv[++i];
        else if (argument.rfind("--", 0) == 0 || !path.empty()) return Fail("unexpected " + argument + "\n\n" + kUsage);
        else path = argument;
    }
    if (path.empty()) return Fail(std::string("which settings file?\n\n") + kUsage);
    ComSetting setting;
    std::string problem;
    if (!LoadSettingsFile(path, &setting, &problem)) return Fail(problem);
    // The run narrows the record's port to one it permits: the device stands behind every port.
    for (int port = 1; !device.empty() && port <= kPorts; ++port)
        if (!RukHTSetPortDevice(port, device.c_str())) return Fail("cannot use " + device);
    const std::filesystem::path here = std::filesystem::current_path();
    if (setting.foldfile == 2 && setting.filename[0] == '\0')
        std::snprintf(setting.filename, sizeof setting.filename, "%s", ".");  // the folder: this one
    if (!AnchorPath(here, setting.filename, sizeof setting.filename) ||
        !AnchorPath(here, setting.xls.tmplatename, sizeof setting.xls.tmplatename))
        return Fail(path + ": a file name is too long once completed with the current folder");
    return RunTransfer("run", [&] { return RukHTRunComSetting(&setting, nullptr); },
                       setting.filetype == kProgramFile ? "bytes" : "records");
}

}  // namespace rukht::cli
