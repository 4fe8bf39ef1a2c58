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
    EXPECT_NE(run.output.find("rukht run"), std::string::npos) << run.output;
}

}  // namespace
