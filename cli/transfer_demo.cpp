// rukht demo: the simulated terminal (the program rukht-sim) on a pseudo-terminal behind COM1;
// its sample records are uploaded into a CSV file, that file is downloaded back, then a menu
// file; the files are left in a folder for a look.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "RukHTCom.h"
#include "cli/check_before_line.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/job_record.h"
#include "cli/option_parser.h"
#include "cli/sim_program.h"
#include "cli/transfer_run.h"
#include "console/console_input.h"
#include "console/console_text.h"
#include "console/text_format.h"
#include "console/translation.h"

namespace rukht::cli {
namespace {

const char kUsage[] = N_(
    "usage: rukht demo [--folder DIR]\n"
    "Starts the simulated terminal on a new pseudo-terminal mapped to COM1, uploads its sample\n"
    "records into STOCK.CSV, downloads that file back and then a menu file, and prints where the\n"
    "files are (a new folder under /tmp unless --folder is given: an existing folder). The line\n"
    "runs at the speed of a real one at 115200 bit/s.\n");

const char kSynopsis[] = "[--folder DIR]";

// The rate the demo's transfers open the line at (comset.baud 1), and the simulated wire's.
const char kDemoBaudRate[] = "115200";
// How long the terminal has, once the transfer returned, to end its scenario (after a failed
// transfer it would wait for the host in vain).
constexpr uint32_t kTerminalEndMs = 10000;
constexpr uint32_t kFailedTerminalEndMs = 1000;

// The menu the demo sends: three lines for the terminal's screen, then its barcode setting.
const char kMenu[] = "1,入荷検品\r\n2,棚卸\r\n3,出荷\r\nEAN13,ON\r\n";

std::string FileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One exchange of `job` (a record, its file) against a fresh simulated terminal playing
// `scenario` (rukht-sim --scenario); false when the transfer or the terminal failed. The job is
// looked at first: the terminal is not started for a job that cannot run.
bool Exchange(const char *title, const std::string &scenario, const JobPlace &job) {
    std::printf("\n== %s\n", title);
    std::fflush(stdout);
    if (int status = 0; !CheckBeforeTheLine("demo", job, &status)) return false;
    // The line runs as a real one at the demo's 115200 bit/s would, so that what is seen is the
    // speed a user gets from a terminal.
    SimulatorProgram terminal;
    std::string error;
    if (!terminal.Start({"--baud", kDemoBaudRate, "--linger", "0", "--scenario", scenario}, &error)) {
        std::fprintf(stderr, "rukht demo: %s\n", Format(_("cannot start the simulated terminal: %s"), error).c_str());
        return false;
    }
    RukHTSetPortDevice(1, ArgumentText(terminal.device()).c_str());
    JobPlace place = job;
    place.device = terminal.device();
    const int status = RunAndReport(
        "demo", [&] { return RukHTRunJob(&job.job, job.file.c_str(), nullptr); }, place);
    std::string failure;
    const bool passed = terminal.Finish(status == 0 ? kTerminalEndMs : kFailedTerminalEndMs, &failure);
    RukHTSetPortDevice(1, nullptr);
    if (!passed) std::fprintf(stderr, "rukht demo: %s\n", Format(_("the terminal saw a fault: %s"), failure).c_str());
    return status == 0 && passed;
}

// A job of the demo: the record and the file it names (code page 932).
JobPlace DemoJob(const ComSetting &record, const std::string &file) {
    JobPlace place;
    place.job = record;
    place.file = ArgumentText(file);
    return place;
}

void ShowFile(const char *label, const std::string &path) {
    std::printf("%s %s:\n", label, path.c_str());
    std::istringstream lines(FileText(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::printf("    %s\n", ConsoleText(line).c_str());
    }
}

}  // namespace

int DemoCommand(int argc, char **argv) {
    std::string folder;
    const option longOptions[] = {{"folder", required_argument, nullptr, 'f'},
                                  {"help", no_argument, nullptr, 'h'},
                                  {nullptr, 0, nullptr, 0}};
    OptionParser parser("demo", argc, argv, "h", longOptions);
    for (int code; (code = parser.Next()) != -1;) {
        if (code == 'h') {
            std::fputs(_(kUsage), stdout);
            return 0;
        }
        if (code != 'f') return UsageError("demo", kSynopsis, parser.Error());
        folder = parser.Value();
    }
    if (!parser.Operands().empty()) return UsageError("demo", kSynopsis, _("takes no operands"));
    // The terminal's options are separated by commas: its files cannot have one in their path.
    if (folder.find(',') != std::string::npos)
        return UsageError("demo", kSynopsis, _("the folder's path may hold no comma"));
    if (folder.empty()) {
        char pattern[] = "/tmp/rukht-demo-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::fprintf(stderr, "rukht demo: %s\n",
                         Format(_("cannot make a folder in %s: %s"), "/tmp", std::strerror(errno)).c_str());
            return kExitFile;
        }
        folder = pattern;
    }
    folder = std::filesystem::absolute(folder).string();  // the library would start a relative one at rukht's folder
    // The demo writes its files there: a folder that is not there, or takes no files, is said at
    // once, before any terminal is started.
    struct stat info {};
    const int problem = stat(folder.c_str(), &info) != 0    ? errno
                        : !S_ISDIR(info.st_mode)            ? ENOTDIR
                        : access(folder.c_str(), W_OK) != 0 ? errno
                                                            : 0;
    if (problem != 0) {
        std::fprintf(stderr, "rukht demo: %s\n",
                     Format(_("cannot write into the folder %s: %s"), folder, std::strerror(problem)).c_str());
        return kExitFile;
    }
    // Each transfer is the job of a record, as a settings file would hold it.
    TransferOptions job;
    job.comSet = ComSet{1, 1, 1, 1, 1, 1};
    job.csv = CsvSet{1, 0, 2, 0, 1, 0, 1, 0};                     // no title row, overwrite, comma, double quote
    const ComSetting upload = JobRecord(job, Direction::Upload);  // no file: the terminal names it
    const ComSetting download = JobRecord(job, Direction::Download);
    job.store = Store::Menu;
    const ComSetting menuDownload = JobRecord(job, Direction::Download);
    const std::string csvPath = folder + "/STOCK.CSV", menuPath = folder + "/MENU.PDT";
    const std::string received = folder + "/terminal-master.txt";
    const std::string receivedMenu = folder + "/terminal-menu.txt";
    bool ok = true;

    // The terminal's sample records, announced as STOCK with their number.
    ok &= Exchange(_("upload: the terminal's STOCK file into STOCK.CSV"), "upload=name=STOCK", DemoJob(upload, folder));

    ok &= Exchange(_("download: STOCK.CSV back to the terminal as MASTER"), "download=output=" + received,
                   DemoJob(download, csvPath));

    std::ofstream(menuPath, std::ios::binary) << kMenu;
    ok &= Exchange(_("download: the menu file MENU.PDT"), "download=menu,output=" + receivedMenu,
                   DemoJob(menuDownload, menuPath));

    std::printf("\n== %s\n", Format(_("files in %s"), folder).c_str());
    ShowFile(_("uploaded CSV"), csvPath);
    ShowFile(_("the terminal received from it"), received);
    ShowFile(_("menu file sent"), menuPath);
    ShowFile(_("the terminal received from it"), receivedMenu);
    std::printf("\n%s\n",
                ok ? _("demo done: every transfer ended normally") : _("demo: a transfer failed (see above)"));
    return ok ? 0 : 1;
}

}  // namespace rukht::cli
