// rukht settings and rukht run as an operator uses them: a job written from key=value
// arguments, shown back, and run unattended against the simulated terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rukht_runner.h"

using namespace clitest;

namespace {

TEST(RukhtSettings, WriteThenShowGivesTheValuesBackAndKeepsThePasswordHidden) {
    Folder folder;
    const std::string job = folder.File("job.RHS");
    Outcome write = Rukht("settings write " + job + " direct=2 filetype=32 'filename = /srv/stock.mdb' " +
                          u8"ht_fname=マスタ 'edittbl.out_itno[1]=9999' mdb.pwd=- < /dev/null");
    ASSERT_EQ(write.status, 0) << write.output;
    WriteFile(folder.File("password.txt"), "s3cret\n");
    Outcome withPassword = Rukht("settings write " + job + " --from " + job + " mdb.tablename=STOCK mdb.pwd=- < " +
                                 folder.File("password.txt"));
    ASSERT_EQ(withPassword.status, 0) << withPassword.output;
    EXPECT_EQ(FileText(job).find("s3cret"), std::string::npos);  // protected in the file

    Outcome show = Rukht("settings show " + job);
    ASSERT_EQ(show.status, 0) << show.output;
    for (const std::string line : {"direct = 2\n", "filetype = 32\n", "filename = /srv/stock.mdb\n",
                                   u8"ht_fname = マスタ\n", "edittbl.out_itno[1] = 9999\n",
                                   "mdb.tablename = STOCK\n", "mdb.pwd = (protected)\n", "comset.baud = 1\n"})
        EXPECT_NE(show.output.find(line), std::string::npos) << line << show.output;
    EXPECT_EQ(show.output.find("s3cret"), std::string::npos);
    EXPECT_EQ(show.output.find("VERSION"), std::string::npos);
}

TEST(RukhtSettings, RefusesWhatTheFileCannotHold) {
    Folder folder;
    const std::string job = folder.File("job.RHS");
    for (const char *bad : {"nokey=1", "direct=up", "ht_fname=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "direct"}) {
        Outcome run = Rukht("settings write " + job + " " + bad);
        EXPECT_EQ(run.status, 2) << bad << "\n" << run.output;
        EXPECT_FALSE(std::filesystem::exists(job)) << bad;
    }
    EXPECT_EQ(Rukht("settings show " + folder.File("none.RHS")).status, 2);
    EXPECT_EQ(Rukht("settings").status, 2);
}

TEST(RukhtRun, UploadJobFromASettingsFileIntoTheCurrentFolder) {
    Folder folder;
    ASSERT_EQ(RukhtIn(folder.path(), "settings write job.RHS direct=1 filetype=16 comset.mode=1 itemedit=1 "
                                     "dataitem_edit=1 edittbl.out_itno[0]=2 edittbl.out_itno[1]=1 "
                                     "filename=stock.csv csv.openmode=2")
                  .status,
              0);
    Sim terminal("upload=name=STOCK,count=2");
    Outcome run = RukhtIn(folder.path(), "run --device " + terminal.device() + " job.RHS");
    EXPECT_EQ(terminal.Finish(), 0);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("2 of 2 records"), std::string::npos) << run.output;
    const std::string csv = FileText(folder.File("stock.csv"));
    EXPECT_EQ(csv.substr(0, 4), "\"DEF");  // item 2 first, then item 1
    EXPECT_EQ(csv.find("\",\"R1\"\r\n"), csv.find("\r\n") - 6);
}

TEST(RukhtRun, DownloadJobSendsTheFilesRecords) {
    Folder folder;
    WriteFile(folder.File("master.csv"), "A001,10\r\nB002,20\r\n");
    ASSERT_EQ(RukhtIn(folder.path(), "settings write job.RHS direct=2 filetype=16 comset.mode=1 itemedit=2 "
                                     "ht_fname=MASTER filename=master.csv")
                  .status,
              0);
    const std::string received = folder.File("received.txt");
    Sim terminal("download=output=" + received);
    Outcome run = RukhtIn(folder.path(), "run --device " + terminal.device() + " job.RHS");
    EXPECT_EQ(terminal.Finish(), 0);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(FileText(received), "A001,10\nB002,20\n");
}

TEST(RukhtRun, UnreadableFileAndFailedTransferExitStatus) {
    Folder folder;
    EXPECT_EQ(RukhtIn(folder.path(), "run none.RHS").status, 2);
    EXPECT_EQ(RukhtIn(folder.path(), "run").status, 2);
    WriteFile(folder.File("master.csv"), "A001,10\r\n");
    ASSERT_EQ(RukhtIn(folder.path(), "settings write job.RHS direct=2 filetype=16 filename=master.csv itemedit=2")
                  .status,
              0);
    Outcome run = RukhtIn(folder.path(), "run --device /nonexistent/port job.RHS");
    EXPECT_EQ(run.status, 3) << run.output;  // the port cannot be opened
    EXPECT_NE(run.output.find("rukht run: failed: HTE_OPEN"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("/nonexistent/port: No such file or directory"), std::string::npos) << run.output;
    // A log that cannot be opened stops the run before it starts.
    run = RukhtIn(folder.path(), "run --log /nonexistent-folder/run.log --device /nonexistent/port job.RHS");
    EXPECT_EQ(run.status, 5) << run.output;
    EXPECT_NE(run.output.find("/nonexistent-folder/: No such file or directory"), std::string::npos) << run.output;
}

// The dialog asks before a run replaces a file; unattended the answer is no unless --overwrite
// says yes. A refused job stops before the line is opened: the device does not exist, so a
// job that went ahead would end with status 3, not 5.
TEST(RukhtRun, UploadJobReplacesAnExistingFileOnlyWithOverwrite) {
    const std::string csvJob = "direct=1 filetype=16 comset.mode=1 itemedit=2 filename=out.csv csv.openmode=";
    const std::string bookJob = "direct=1 filetype=64 comset.mode=1 itemedit=2 xls.xls_type=1 xls.spsheet=1 "
                                "xls.startrow=1 filename=out.csv";
    const struct {
        const char *what;
        std::string job;
    } refused[] = {
        {"a CSV job that overwrites", csvJob + "2"},
        {"an append its mask does not offer: the run overwrites", csvJob + "1 csv.openmode_perm=2"},
        {"a workbook job", bookJob},
    };
    for (const auto &c : refused) {
        Folder folder;
        WriteFile(folder.File("out.csv"), "kept\r\n");
        ASSERT_EQ(RukhtIn(folder.path(), "settings write job.RHS " + c.job).status, 0) << c.what;
        Outcome run = RukhtIn(folder.path(), "run --device /nonexistent/port job.RHS");
        EXPECT_EQ(run.status, 5) << c.what << "\n" << run.output;
        EXPECT_NE(run.output.find(folder.File("out.csv") + " exists"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("--overwrite"), std::string::npos) << run.output;
        EXPECT_EQ(FileText(folder.File("out.csv")), "kept\r\n") << c.what;
    }

    const struct {
        const char *what;
        std::string job, options;
        int lines;  // in out.csv afterwards
    } accepted[] = {
        {"an overwrite allowed", csvJob + "2", "--overwrite ", 3},
        {"a CSV job that appends", csvJob + "1", "", 4},
    };
    for (const auto &c : accepted) {
        Folder folder;
        WriteFile(folder.File("out.csv"), "kept\r\n");
        ASSERT_EQ(RukhtIn(folder.path(), "settings write job.RHS " + c.job).status, 0) << c.what;
        Sim terminal("upload");
        Outcome run = RukhtIn(folder.path(), "run -q " + c.options + "--device " + terminal.device() + " job.RHS");
        EXPECT_EQ(terminal.Finish(), 0) << c.what;
        EXPECT_EQ(run.status, 0) << c.what << "\n" << run.output;
        EXPECT_EQ(LineCount(FileText(folder.File("out.csv"))), c.lines) << c.what;
    }
}

// A job that takes the terminal's file name into a folder: the name is known only during the
// run, so the records go to a hidden folder first; an existing file of that name stays, and
// the message says where the records are.
TEST(RukhtRun, FileNamedByTheTerminalDoesNotReplaceOneThatIsThere) {
    Folder folder;
    WriteFile(folder.File("STOCK.CSV"), "kept\r\n");
    ASSERT_EQ(RukhtIn(folder.path(), "settings write job.RHS direct=1 filetype=16 comset.mode=1 itemedit=2 "
                                     "foldfile=2 filename= csv.openmode=2")
                  .status,
              0);
    {
        Sim terminal("upload=name=STOCK");
        Outcome run = RukhtIn(folder.path(), "run -q --device " + terminal.device() + " job.RHS");
        EXPECT_EQ(terminal.Finish(), 0);
        EXPECT_EQ(run.status, 5) << run.output;
        EXPECT_EQ(FileText(folder.File("STOCK.CSV")), "kept\r\n");
        const size_t at = run.output.find("the records are in " + folder.path() + "/.rukht-upload-");
        ASSERT_NE(at, std::string::npos) << run.output;
        const std::string staged = run.output.substr(at + 19, run.output.find('\n', at) - at - 19);
        EXPECT_EQ(LineCount(FileText(staged)), 3) << staged;
    }
    std::filesystem::remove(folder.File("STOCK.CSV"));
    Sim terminal("upload=name=STOCK");
    Outcome run = RukhtIn(folder.path(), "run -q --log run.log --device " + terminal.device() + " job.RHS");
    EXPECT_EQ(terminal.Finish(), 0);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(LineCount(FileText(folder.File("STOCK.CSV"))), 3);
    // --log: the run's communication log, relative to the current folder.
    EXPECT_NE(FileText(folder.File("run.log")).find("[FNAME] STOCK"), std::string::npos);
}

}  // namespace
