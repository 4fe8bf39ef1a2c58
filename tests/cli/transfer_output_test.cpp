// What a transfer shows and where: only the result on standard output, progress and messages
// on standard error (none with -q, every status with -v), the log of --log, giving up on a
// silent terminal after --timeout, the companion of a .SYN program, and rukht ports.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "support/rukht_runner.h"

namespace {

using clitest::FileText;
using clitest::Folder;
using clitest::Outcome;
using clitest::RukhtApart;
using clitest::Sim;

TEST(TransferOutput, ResultOnStandardOutputProgressOnStandardError) {
    const struct {
        const char *verbosity;
        bool progress;
    } cases[] = {{"", true}, {"-q", false}, {"--verbose", true}};
    std::string normal;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.verbosity);
        Folder folder;
        Sim sim("upload=name=OUT");
        std::vector<std::string> arguments{"upload", "--device", sim.device(), "--folder", folder.path()};
        if (*c.verbosity != '\0') arguments.push_back(c.verbosity);
        const Outcome run = RukhtApart(arguments);
        EXPECT_EQ(sim.Finish(), 0);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, "result 0, 3 of 3 records\n");
        EXPECT_EQ(run.errors.find(u8"ファイル受信 : 正常終了") != std::string::npos, c.progress) << run.errors;
        if (*c.verbosity == '\0') normal = run.errors;
        if (std::string(c.verbosity) == "--verbose") {
            // Every record's status on a line of its own, with its count.
            for (const char *count : {"[##########--------------------] 1/3 ", "] 2/3 ", "] 3/3 "})
                EXPECT_NE(run.errors.find(count), std::string::npos) << count << "\n" << run.errors;
            EXPECT_EQ(normal.find("] 1/3 "), std::string::npos) << "counts only with --verbose";
        }
    }
}

// rukht run installs its callback for the call of the configured run: the status lines are
// shown there too.
TEST(TransferOutput, ConfiguredRunShowsItsStatusLines) {
    Folder folder;
    const std::string settings = folder.File("job.RHS");
    ASSERT_EQ(clitest::Rukht("settings write " + settings +
                             " direct=1 filetype=16 comset.mode=1 itemedit=2 "
                             "csv.openmode=2 filename=" +
                             folder.File("out.csv"))
                  .status,
              0);
    Sim sim("upload=name=RUN");
    const Outcome run = RukhtApart({"run", "-d", sim.device(), settings});
    EXPECT_EQ(sim.Finish(), 0);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "result 0, 3 of 3 records\n");
    EXPECT_NE(run.errors.find(u8"ファイル名受信待ち"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(u8"ファイル受信 : 正常終了"), std::string::npos) << run.errors;
}

TEST(TransferOutput, FailureMessageGoesToStandardErrorEvenWhenQuiet) {
    Folder folder;
    clitest::WriteFile(folder.File("in.csv"), "a\r\n");
    const Outcome run = RukhtApart({"download", "-q", "--device", "/nonexistent-rukht-tty", folder.File("in.csv")});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.output, "result HTE_OPEN, 0 records\n");
    EXPECT_NE(run.errors.find("rukht download: cannot open COM1 (/nonexistent-rukht-tty, "), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("rukht download: the library says HTE_OPEN: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("No such file or directory"), std::string::npos) << run.errors;
}

// The terminal never answers: after --timeout seconds of silence the upload gives up, the
// terminal gets "CAN" (rukht-sim exits 0 on it), and it is a time-out everywhere: the result
// line, the words (not the cancel's) and the exit status.
TEST(TransferOutput, TimeoutGivesUpOnASilentTerminal) {
    Folder folder;
    Sim sim("upload=ignore=all");
    const Outcome run = RukhtApart({"upload", "--timeout=1", "-d", sim.device(), "--folder", folder.path()});
    EXPECT_EQ(run.status, 4) << run.errors;
    EXPECT_EQ(run.output, "result HTE_TIMEOUT, 0 records\n");
    EXPECT_NE(run.errors.find("no answer from the terminal for 1 second"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find(u8"ユーザーによる中断"), std::string::npos) << run.errors;
    EXPECT_EQ(sim.Finish(), 0) << "the terminal got no CAN";
}

TEST(TransferOutput, LogRecordsTheRun) {
    Folder folder;
    Sim sim("upload=name=LOGGED");
    const Outcome run = RukhtApart(
        {"upload", "-q", "-d", sim.device(), "--folder", folder.path(), "--log", folder.File("run.log")});
    EXPECT_EQ(sim.Finish(), 0);
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string log = FileText(folder.File("run.log"));
    const std::string csv = FileText(folder.File("LOGGED.CSV"));
    ASSERT_EQ(clitest::LineCount(csv), 3);
    // Both records the file holds crossed the line in the log too.
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        const std::string code = line.substr(1, 13);  // "4901234567894",...
        EXPECT_NE(log.find(code), std::string::npos) << code << "\n" << log;
    }
    const Outcome unwritable = RukhtApart({"upload", "--log", "/nonexistent-folder/run.log"});
    EXPECT_EQ(unwritable.status, 5);
    EXPECT_NE(unwritable.errors.find("/nonexistent-folder/: No such file or directory"), std::string::npos)
        << unwritable.errors;
}

// A .SYN program whose .ini companion is missing: the message names the companion.
TEST(TransferOutput, MissingCompanionOfASynProgramIsNamed) {
    Folder folder;
    clitest::WriteFile(folder.File("APP.SYN"), std::string(200, 'P'));
    // The files are checked before the line is opened: the device need not exist.
    const Outcome run = RukhtApart(
        {"download", "-d", folder.File("no-line"), "--folder", folder.path(), "--program", "APP.SYN"});
    EXPECT_EQ(run.status, 5) << run.errors;
    EXPECT_NE(run.errors.find(u8"プログラムファイルオープンエラー"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("companion " + folder.File("APP.ini") + " is missing"), std::string::npos) << run.errors;
}

TEST(TransferOutput, PortsListsDevicesWithTheirComPort) {
    const Outcome run = RukhtApart({"ports"});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::istringstream lines(run.output);
    const std::regex line("(COM[1-8]|-) +/dev/[^ ]+( +/dev/serial/by-id/.+)?");
    for (std::string text; std::getline(lines, text);) {
        EXPECT_TRUE(std::regex_match(text, line)) << text;
        if (text.rfind("COM", 0) == 0) {  // COMn is /dev/ttyS<n-1>
            EXPECT_EQ(text.substr(6, 10), "/dev/ttyS" + std::to_string(text[3] - '1')) << text;
        }
    }
}

}  // namespace
