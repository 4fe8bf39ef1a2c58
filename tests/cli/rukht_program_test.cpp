// The rukht program as a user runs it: the demo end to end, a failed transfer's exit status
// and message, Ctrl-C and SIGTERM, the progress bar on a console, and help for every command.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/rukht_runner.h"

namespace {

using clitest::FileText;
using clitest::Folder;
using clitest::LineCount;
using clitest::Outcome;
using clitest::Rukht;

TEST(RukhtProgram, DemoUploadsAndDownloadsAndLeavesTheFiles) {
    Folder folder;
    Outcome run = Rukht("demo --folder " + folder.path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(u8"ファイル受信 : 正常終了"), std::string::npos) << run.output;  // UTF-8
    EXPECT_NE(run.output.find(folder.path()), std::string::npos);
    const std::string csv = FileText(folder.File("STOCK.CSV"));
    EXPECT_EQ(csv.substr(0, 17), "\"4901234567894\",\"");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
    // What the terminal received back is the terminal form of the same records.
    const std::string received = FileText(folder.File("terminal-master.txt"));
    EXPECT_EQ(received.substr(0, 14), "4901234567894,");
    EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), 3);
    const std::string menu = FileText(folder.File("terminal-menu.txt"));
    EXPECT_EQ(std::count(menu.begin(), menu.end(), '\n'), 3);
}

TEST(RukhtProgram, AFailedOpenExitsThreeWithTheDeviceAndTheReason) {
    Folder folder;
    const std::string file = folder.File("in.csv");
    clitest::WriteFile(file, "a,b\n");
    Outcome run = Rukht("download --port 3 --device /nonexistent-rukht-tty " + file);
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("HTE_OPEN"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("cannot open COM3 (/nonexistent-rukht-tty, 115200 bit/s, direct cable): "
                              "No such file or directory"),
              std::string::npos)
        << run.output;
    // A device that is no serial port says so.
    run = Rukht("download --device /dev/null " + file);
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("cannot open COM1 (/dev/null, 115200 bit/s, direct cable): "), std::string::npos)
        << run.output;
}

// A signal while the terminal keeps the file name back: the upload (typed, or the job of a
// settings file) ends cancelled, the terminal gets "CAN" (rukht-sim then exits 0), and the exit
// status is 128 + the signal.
TEST(RukhtProgram, CtrlCAndSigtermCancelTheTransfer) {
    const struct {
        int signal;
        int status;
        const char *said;
        bool job;  // rukht run of a settings file instead of rukht upload
    } cases[] = {{SIGINT, 130, "interrupted", false},
                 {SIGTERM, 143, "terminated", false},
                 {SIGINT, 130, "interrupted", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.said) + (c.job ? ", rukht run" : ""));
        Folder folder;
        const std::string job = folder.File("job.RHS");
        if (c.job) {
            ASSERT_EQ(clitest::Rukht("settings write " + job +
                                     " direct=1 filetype=16 foldfile=2 itemedit=2 "
                                     "comset.mode=1 filename=" +
                                     folder.path())
                          .status,
                      0);
        }
        clitest::Sim sim("upload=ignore=all");
        const std::string output = folder.File("output.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<const char *> argv{"./rukht", c.job ? "run" : "upload", "--device", sim.device().c_str()};
        if (c.job) argv.push_back(job.c_str());
        else argv.insert(argv.end(), {"--folder", folder.path().c_str()});
        argv.push_back(nullptr);
        pid_t pid = 0;
        const clitest::ChildEnvironment env;
        ASSERT_EQ(posix_spawn(&pid, "./rukht", &actions, nullptr, const_cast<char **>(argv.data()), env.get()), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Once the upload shows that it waits for the file name, its signal handlers are in place.
        for (int waited = 0; waited < 20000 && FileText(output).find(u8"ファイル名受信待ち") == std::string::npos;
             waited += 10)
            usleep(10000);
        kill(pid, c.signal);
        const int status = clitest::WaitForChild(pid, "rukht after the signal");
        const std::string text = FileText(output);
        ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << text;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << text;
        EXPECT_NE(text.find("HTE_CANCEL"), std::string::npos) << text;
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        EXPECT_NE(text.find(u8"ユーザーによる中断"), std::string::npos) << text;
        EXPECT_EQ(sim.Finish(), 0) << "the terminal got no CAN";
    }
}

// Runs the program with standard output and standard error on a new pseudo-terminal, as in a
// console window (TERM: its kind), and returns everything it wrote there.
Outcome RukhtOnTerminal(const std::vector<std::string> &arguments, const char *term = "TERM=xterm") {
    Outcome run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
    const std::string slave = ptsname(master);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, slave.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char *> argv{const_cast<char *>("./rukht")};
    for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const clitest::ChildEnvironment env({term});
    const int spawned = posix_spawn(&pid, "./rukht", &actions, nullptr, argv.data(), env.get());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        close(master);
        return run;
    }
    char buffer[4096];
    // Ends with EIO once the program has exited and its side is closed; a program that does
    // not end is stopped by WaitForChild.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(clitest::kChildLimitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        struct pollfd ready = {master, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        run.output.append(buffer, static_cast<size_t>(n));
    }
    const int status = clitest::WaitForChild(pid, "rukht on a console");
    close(master);
    run.status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// On a console the status is one line redrawn in place: a bar with the count of the total,
// or a running count when the terminal announced no total; the final line ends with a newline.
TEST(RukhtProgram, ConsoleShowsAProgressBarInPlace) {
    const struct {
        const char *scenario;
        const char *finalBar;
    } cases[] = {
        {"upload=count=3,name=BAR", "\r[##############################] 3/3 "},
        {"upload=count=3,name=BAR,total=none", "\r[3] "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scenario);
        Folder folder;
        clitest::Sim sim(c.scenario);
        Outcome run = RukhtOnTerminal({"upload", "--device", sim.device(), "--folder", folder.path()});
        sim.Finish();
        EXPECT_EQ(run.status, 0) << run.output;
        const std::string done = std::string(c.finalBar) + u8"ファイル受信 : 正常終了\033[K";
        EXPECT_NE(run.output.find(done), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(u8"ファイル受信 : 正常終了\r\n"), std::string::npos)
            << "status lines are redrawn, not listed";
        const std::string csv = FileText(folder.File("BAR.CSV"));
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
    }
}

// A terminal that cannot clear the rest of a line (TERM=dumb) gets one line per status message,
// as a pipe does, and no escape sequence.
TEST(RukhtProgram, ADumbTerminalGetsStatusLinesWithoutEscapes) {
    Folder folder;
    clitest::Sim sim("upload=count=3,name=DUMB");
    Outcome run = RukhtOnTerminal({"upload", "--device", sim.device(), "--folder", folder.path()}, "TERM=dumb");
    sim.Finish();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find('\033'), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(u8"ファイル受信 : 正常終了\r\n"), std::string::npos) << run.output;
    EXPECT_EQ(clitest::LineCount(FileText(folder.File("DUMB.CSV"))), 3);
}

// rukht plays against the simulated terminal as a program of its own, rukht-sim: found beside
// rukht, else on PATH, and said so clearly when it is neither.
TEST(RukhtProgram, TheSimulatedTerminalIsFoundBesideRukhtOrOnPath) {
    Folder alone, files;
    const std::string rukht = alone.File("rukht");
    std::filesystem::copy_file("rukht", rukht);
    const std::string build = std::filesystem::current_path().string();
    auto run = [&](const std::string &path, const std::string &command, int *status) {
        const std::string line = "env -u LANGUAGE LC_ALL=C PATH=" + path + " '" + rukht + "' " + command + " 2>&1";
        FILE *pipe = popen(line.c_str(), "r");
        std::string output;
        char buffer[4096];
        for (size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        const int wait = pipe != nullptr ? pclose(pipe) : -1;
        *status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
        return output;
    };
    const std::string commands[] = {"demo --folder " + files.path(), "lines", "sim --list"};
    for (const std::string &command : commands) {
        SCOPED_TRACE(command);
        int status = 0;
        const std::string output = run("/nonexistent-rukht-bin", command, &status);
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find("the simulated terminal rukht-sim is neither in " + alone.path() + " nor on PATH"),
                  std::string::npos)
            << output;
    }
    int status = 0;
    const std::string output = run("/nonexistent-rukht-bin:" + build, "demo --folder " + files.path(), &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("demo done: every transfer ended normally"), std::string::npos) << output;
    EXPECT_EQ(LineCount(FileText(files.File("STOCK.CSV"))), 3);
}

// The tour of the line operations shows the bytes that crossed, as the terminal's transcript
// recorded them, each under its step.
TEST(RukhtProgram, TheLineTourShowsEveryByteUnderItsStep) {
    Outcome run = Rukht("lines");
    ASSERT_EQ(run.status, 0) << run.output;
    const char *shown[] = {
        "RukHTPutRawData_Wait(\"VOL\") waiting for a frame 'F'\n  PC -> HT  VOL\\r\n  HT -> PC  ^FDEMO.DAT,2*58\\r\n",
        u8"  HT -> PC  ^DB002,\n  HT -> PC  品名,\n  HT -> PC  3*7B\\r\n",  // UTF-8 on the console
        u8"  PC -> HT  ^R受付完了*EC\\r\n  HT -> PC  NAK\\r\n",
        "result HTE_CANCEL",
        "done: every exchange went as the terminal expected",
    };
    for (const char *text : shown) EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
}

TEST(RukhtProgram, EveryCommandHasHelp) {
    for (const char *command : {"demo", "upload", "download", "sim", "ports", "serve", "run", "settings"}) {
        Outcome run = Rukht(std::string(command) + " --help");
        EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
        EXPECT_NE(run.output.find("usage"), std::string::npos) << command << "\n" << run.output;
    }
    EXPECT_EQ(Rukht("--help").status, 0);
    EXPECT_NE(Rukht("nonsense").status, 0);
}

// An upload meeting a terminal that takes a download (a line that reaches the wrong terminal):
// the terminal takes the first request for the file name as the title, fails on the next one
// and ends, and the upload hears the line go. Answering each request with "NAK" instead, the
// terminal and the upload, which asks again for as long as it is not cancelled, would keep
// each other waiting for ever.
TEST(RukhtProgram, AnUploadMeetingATerminalThatTakesADownloadEnds) {
    Folder folder;
    clitest::Sim terminal("download");
    const Outcome run = clitest::RukhtApart({"upload", "-q", "-d", terminal.device(), "--folder", folder.path()});
    EXPECT_EQ(terminal.Finish(), 1) << "the terminal failed on the second request";
    EXPECT_EQ(run.status, 3) << run.errors;
    EXPECT_NE(run.errors.find("HTE_LOST"), std::string::npos) << run.errors;
}

// The terminal's device is a link of its own (--link), gone by the time the terminal has
// ended: a host that comes too late finds no device, where the pseudo-terminal's number may
// already belong to the next terminal made on the machine.
TEST(RukhtProgram, AHostThatComesAfterTheTerminalEndedFindsNoDevice) {
    clitest::Sim terminal("upload");
    const std::filesystem::path line = terminal.device();
    ASSERT_TRUE(std::filesystem::is_symlink(line)) << line;
    EXPECT_EQ(std::filesystem::read_symlink(line).string().rfind("/dev/pts/", 0), 0u) << line;
    EXPECT_EQ(terminal.Finish(), 1) << "no host came";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(line)));
    Folder folder;
    const Outcome late = clitest::RukhtApart({"upload", "-q", "-d", line.string(), "--folder", folder.path()});
    EXPECT_EQ(late.status, 3) << late.errors;
    EXPECT_NE(late.errors.find("(" + line.string() + ", 115200 bit/s, direct cable): No such file or directory"),
              std::string::npos)
        << late.errors;
}

}  // namespace
