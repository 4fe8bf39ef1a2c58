// The check of a job (RukHTCheckJob): every job that can run passes, a bad sub-record, a
// missing library, a missing file and a database that cannot be used (no driver, no table)
// each give their result and the message the transfer gives, and none of it reaches the line,
// a file, the status block or the progress callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "platform/library_loader.h"
#include "protocol/ht_status.h"
#include "support/access_database.h"
#include "support/job_fixture.h"
#include "support/sim_port.h"
#include "transfer/prog_download/program_files.h"
#include "transfer/transfer_guard.h"
#include "transfer_elsewhere.h"

using namespace rukht;
using namespace rukht::testing;
namespace fs = std::filesystem;

namespace {

// A job with sub-records a transfer accepts, items as the terminal sends them.
ComSetting Job(int32_t direct, int32_t filetype, const std::string &filename) {
    // All three sub-records are filled whatever the filetype, so one function serves every kind of
    // job and a test spoils just the field it is about. The filetypes used below are 1 for a
    // program, 2 for a menu, 16 for CSV, 32 for a database and 64 for a workbook; direct is 1 for
    // an upload and 2 for a download.
    ComSetting s = TransferRecord(direct, filetype, filename);
    s.foldfile = 1;
    s.itemedit = 2;
    s.httype = 1;
    s.csv = CsvSet{1, 0, 2, 0, 1, 0, 1, 0};
    s.xls = XlsSet{};
    s.xls.xls_type = 1;
    s.xls.spsheet = 1;
    s.xls.shselect = 1;
    s.xls.shselectitem = 1;
    s.xls.startrow = 1;
    s.mdb = MdbSet{};
    s.mdb.mdb_type = 1;
    std::strcpy(s.mdb.tablename, "STOCK");
    return s;
}

struct Checked {
    int32_t result;
    std::string message;
};

// Runs one check and tests what holds for every outcome: the report repeats the returned result,
// and no records are counted. records starts at 99 so that the 0 must have been written by the
// check. A non-null file takes the place of the job's own file name.
Checked Check(const ComSetting &job, const char *file = nullptr) {
    RukHTJobReport report{};
    report.size = sizeof report;
    report.records = 99;
    const int32_t result = RukHTCheckJob(&job, file, &report);
    EXPECT_EQ(report.result, result);
    EXPECT_EQ(report.records, 0);
    EXPECT_EQ(report.total, -1);
    return {result, report.message};
}

// A folder with one file of every kind a job sends or writes into, and a database with the
// table STOCK (SQLite's driver registered as the Access driver).
class JobCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        database.Sql("CREATE TABLE STOCK (CODE TEXT, QTY TEXT);");
        WriteBytes(folder.File("IN.CSV"), "A001,10\r\n");
        WriteBytes(folder.File("MENU.PDT"), "1,ONE\r\nEAN13,ON\r\n");
        // The content is no workbook, yet the jobs that send this file or use it as a template
        // pass, so the check does not depend on what is in it.
        WriteBytes(folder.File("BOOK.XLS"), "any");
        WriteBytes(folder.File("STOCK.MDB"), "any");
        WriteBytes(folder.File("APP.SYN"), progtest::SynFile(1, 1));
        WriteBytes(folder.File("APP.ini"), std::string(100, 'i'));
        // Cut to 100 bytes where the program's own counts call for 140; both numbers appear in the
        // expected message. The companion .ini is there, so the length is the one thing wrong.
        WriteBytes(folder.File("SHORT.SYN"), progtest::SynFile(1, 1).substr(0, 100));
        WriteBytes(folder.File("SHORT.ini"), std::string(100, 'i'));
        // Written without an .ini of the same name, which makes it the program that lacks its
        // companion.
        WriteBytes(folder.File("LONE.SYN"), progtest::SynFile(1, 0));
        WriteBytes(folder.File("APP.HEX"), ":00000001FF\r\n");
    }
    // Directory order is unspecified, so the names are sorted before two listings are compared. A
    // file that a check creates and leaves behind, such as OUT.CSV, would show up as an extra
    // name.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    rukht_test::AccessDatabase database;
    TempFolder folder;
};

TEST_F(JobCheck, EveryJobThatCanRunPassesWithoutALineOrAChangedFile) {
    SimPort port("delay 300\n");  // a terminal behind COM1 that would see every byte sent to it
    const std::vector<std::string> before = Names();
    // With foldfile 2 the record's file name is a folder, and the terminal supplies the name of
    // the file. With foldfile 1 the same path is refused, as the case of a folder named as the
    // file shows in the next test.
    ComSetting intoFolder = Job(1, 16, folder.path());
    intoFolder.foldfile = 2;
    ComSetting hex = Job(2, 1, folder.File("APP.HEX"));
    hex.httype = 2;
    ComSetting withTemplate = Job(1, 64, folder.File("NEW.XLS"));
    std::snprintf(withTemplate.xls.tmplatename, sizeof withTemplate.xls.tmplatename, "%s",
                  folder.File("BOOK.XLS").c_str());
    const struct {
        const char *what;
        ComSetting job;
    } jobs[] = {
        {"CSV upload into a new file", Job(1, 16, folder.File("OUT.CSV"))},
        {"CSV upload into an existing file", Job(1, 16, folder.File("IN.CSV"))},
        {"CSV upload the terminal names", intoFolder},
        {"workbook upload", Job(1, 64, folder.File("OUT.XLS"))},
        {"workbook upload from a template", withTemplate},
        {"database upload", Job(1, 32, database.path())},
        {"menu download", Job(2, 2, folder.File("MENU.PDT"))},
        {"CSV download", Job(2, 16, folder.File("IN.CSV"))},
        {"workbook download", Job(2, 64, folder.File("BOOK.XLS"))},
        {"database download", Job(2, 32, database.path())},
        {".SYN program", Job(2, 1, folder.File("APP.SYN"))},
        {".HEX program", hex},
    };
    for (const auto &j : jobs) {
        SCOPED_TRACE(j.what);
        const Checked checked = Check(j.job);
        EXPECT_EQ(checked.result, 0) << checked.message;
        EXPECT_EQ(checked.message, "");
    }
    // The job's own file in the record's place.
    const ComSetting nowhere = Job(1, 16, "/nonexistent/rukht/OUT.CSV");
    EXPECT_EQ(Check(nowhere, folder.File("OUT.CSV").c_str()).result, 0);
    EXPECT_EQ(Check(nowhere).result, HTE_FILE);

    // The port's script has to finish before HostBytes is read; otherwise a byte sent late could
    // be missed and the empty result would prove little.
    EXPECT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(port.HostBytes(), "");
    EXPECT_EQ(Names(), before);
}

TEST_F(JobCheck, EachFailedCheckGivesItsResultAndTheTransfersMessage) {
    SimPort port("delay 300\n");
    const std::string gone = folder.File("gone");
    // The job is taken by value, so each row changes its own copy. change is a plain function
    // pointer, so the lambdas given to it cannot capture anything.
    auto with = [](ComSetting s, void (*change)(ComSetting &)) {
        change(s);
        return s;
    };
    ComSetting goneFolder = Job(1, 16, gone);
    goneFolder.foldfile = 2;
    ComSetting missingTemplate = Job(1, 64, folder.File("OUT.XLS"));
    std::strcpy(missingTemplate.xls.tmplatename, "NOTEMPLATE.XLS");  // beside the host program
    ComSetting missingHex = Job(2, 1, folder.File("NO.HEX"));
    missingHex.httype = 4;
    const struct {
        const char *what;
        ComSetting job;
        int32_t result;
        std::string message;
        // Set for the rows whose job can be given to RukHTRunJob as well, because the transfer
        // turns them down before it needs a terminal. For the other rows the transfer is not run.
        bool beforeTheLine;  // the transfer itself refuses it before the line (compared below)
    } cases[] = {
        {"no separator", with(Job(1, 16, folder.File("OUT.CSV")), [](ComSetting &s) { s.csv.textsep = 0; }), HTE_FAIL,
         "パラメータエラー：区切り文字が設定されていません", true},
        {"no title choice", with(Job(2, 16, folder.File("IN.CSV")), [](ComSetting &s) { s.csv.withtitle = 0; }),
         HTE_FAIL, "パラメータエラー：タイトル有無が指定されていません", true},
        {"no sheet division", with(Job(1, 64, folder.File("OUT.XLS")), [](ComSetting &s) { s.xls.spsheet = 0; }),
         HTE_FAIL, "パラメータエラー：シート分けが設定されていません", true},
        {"no table", with(Job(2, 32, folder.File("STOCK.MDB")), [](ComSetting &s) { s.mdb.tablename[0] = 0; }),
         HTE_FAIL, "パラメータエラー：テーブル名が設定されていません", true},
        {"CSV file in a folder that is gone", Job(1, 16, gone + "/OUT.CSV"), HTE_FILE, "ファイルオープンエラー", false},
        {"the terminal's file in a folder that is gone", goneFolder, HTE_FILE, "ファイルオープンエラー", false},
        {"a folder named as the file", Job(1, 16, folder.path()), HTE_FILE, "ファイルオープンエラー", false},
        {"workbook in a folder that is gone", Job(1, 64, gone + "/OUT.XLS"), HTE_FILE, "ファイルが作成できません",
         false},
        {"workbook template missing", missingTemplate, HTE_FILE, "テンプレートがありません", false},
        {"database missing", Job(1, 32, folder.File("NO.MDB")), HTE_FILE,
         "指定されたデータベースファイルは存在しません", false},
        {"CSV file to send missing", Job(2, 16, folder.File("NO.CSV")), HTE_FILE, "ファイルオープンエラー", false},
        {"menu missing", Job(2, 2, folder.File("NO.PDT")), HTE_FILE, "ファイルオープンエラー", false},
        {"workbook to send missing", Job(2, 64, folder.File("NO.XLS")), HTE_FILE, "ファイルがありません", false},
        {".SYN program without its companion", Job(2, 1, folder.File("LONE.SYN")), HTE_FILE,
         "プログラムファイルオープンエラー", true},
        {".SYN program shorter than its counts", Job(2, 1, folder.File("SHORT.SYN")), HTE_FILE,
         "プログラムファイルが短すぎます (100 / 140 バイト)", true},
        {".HEX program missing", missingHex, HTE_FILE, "プログラムファイルオープンエラー", false},
        {"no transfer", with(Job(1, 2, folder.File("OUT.CSV")), [](ComSetting &) {}), RUKHT_DIALOG_CLOSED, "", false},
    };
    // All checks come first, and the port is seen to be quiet, before any transfer is run below.
    // Run the other way round, bytes on the line could not be put down to the checks.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Checked checked = Check(c.job);
        EXPECT_EQ(checked.result, c.result) << RukHTResultName(checked.result);
        EXPECT_EQ(checked.message, c.message);
    }
    EXPECT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(port.HostBytes(), "");
    // Where the transfer refuses before its line too, it says the same.
    for (const auto &c : cases) {
        if (!c.beforeTheLine) continue;
        SCOPED_TRACE(c.what);
        // The check returns its message in the report, while the transfer leaves it in the status
        // block, so the two texts are compared through different calls. Both must equal the same
        // row.
        EXPECT_EQ(RukHTRunJob(&c.job, nullptr, nullptr), c.result);
        EXPECT_EQ(StatusMessage(), c.message);
    }
}

// What only a connection finds: no driver registered under the Access driver's name, a table
// that is not in the database. The check connects, describes and closes; the line stays quiet.
TEST_F(JobCheck, ADatabaseIsLookedAtThroughItsConnection) {
    SimPort port("delay 300\n");
    ComSetting noTable = Job(1, 32, database.path());
    // The database exists and opens, so the table name is the only thing that can fail.
    std::strcpy(noTable.mdb.tablename, "NOSUCH");
    const Checked missingTable = Check(noTable);
    EXPECT_EQ(missingTable.result, HTE_FILE);
    // rfind with position 0 can match only at the start, so this tests a prefix. What follows the
    // first line is the driver's own text, which may differ between versions; the test asks only
    // that it names the table.
    EXPECT_EQ(missingTable.message.rfind("ステートメントの準備に失敗しました\r\n", 0), 0u) << missingTable.message;
    EXPECT_NE(missingTable.message.find("NOSUCH"), std::string::npos) << missingTable.message;
    EXPECT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(port.HostBytes(), "");
}

TEST_F(JobCheck, ADriverThatIsNotRegisteredIsFoundBeforeTheLine) {
    SimPort port("delay 300\n");
    TempFolder noDrivers;  // the driver manager's registrations, read at its first call: none
    WriteBytes(noDrivers.File("odbcinst.ini"), "");
    // This must come before Check reaches the driver manager, which would otherwise have read the
    // usual registrations. The final 1 replaces a value that is already set.
    setenv("ODBCSYSINI", noDrivers.path().c_str(), 1);
    const Checked noDriver = Check(Job(2, 32, database.path()));
    EXPECT_EQ(noDriver.result, HTE_FILE);
    EXPECT_EQ(noDriver.message.rfind("データベース接続に失敗しました\r\n", 0), 0u) << noDriver.message;
    EXPECT_NE(noDriver.message.find("Microsoft Access Driver (*.mdb)"), std::string::npos) << noDriver.message;
    EXPECT_TRUE(port.WaitDone()) << port.Report();
    EXPECT_EQ(port.HostBytes(), "");
}

// The files named by these jobs are present or can be created, so the library is all that is
// lacking. A missing library gives HTE_FAIL, where a missing data file gives HTE_FILE.
TEST_F(JobCheck, AMissingLibraryIsReportedAsTheTransferReportsIt) {
    ComSetting hex = Job(2, 1, folder.File("APP.HEX"));
    hex.httype = 2;
    const struct {
        const char *library;
        ComSetting job;
        const char *message;
    } cases[] = {
        {"XlsCrt2.DLL", Job(1, 64, folder.File("OUT.XLS")), "必要なライブラリが見つかりません"},
        {"XlsCrt2.DLL", Job(2, 64, folder.File("BOOK.XLS")), "必要なライブラリが見つかりません"},
        {"HUDUTY.dll", hex, "送受信ライブラリが見つかりません"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        OverrideRuntimeLibrary(c.library, "");
        const Checked checked = Check(c.job);
        // Lifted straight after the check, before the results are compared, so the override does
        // not carry over into the next case or another test in this process.
        OverrideRuntimeLibrary(c.library, nullptr);
        EXPECT_EQ(checked.result, HTE_FAIL);
        EXPECT_EQ(checked.message, c.message);
    }
}

int g_callbacks = 0;
// The calling convention and parameters must match the callback type exactly, or
// SetProgressCallback would not accept the function.
void RUKHT_CDECL CountCallback(const char *, int32_t, int32_t, int32_t) { ++g_callbacks; }

// The status block gets recognisable values first, then three checks run that end differently: one
// passes, one fails on a parameter and one on a missing file. A write to the block on any of these
// paths would change the message, the result or the count.
TEST_F(JobCheck, TheStatusBlockAndTheCallbackAreLeftAlone) {
    ResetStatus();
    PostStatus("before the checks");
    Status().count = 5;
    SetProgressCallback(CountCallback);
    g_callbacks = 0;
    Check(Job(1, 16, folder.File("OUT.CSV")));
    ComSetting bad = Job(1, 16, folder.File("OUT.CSV"));
    bad.csv.textsep = 0;
    Check(bad);
    Check(Job(2, 16, folder.File("NO.CSV")));
    EXPECT_EQ(g_callbacks, 0);
    EXPECT_EQ(StatusMessage(), "before the checks");
    // result starts at 1 so that the expected 0 must come from the status block. Null is passed
    // for the values the test does not need.
    int32_t result = 1, count = 0;
    RukHTStatusGet(nullptr, &result, &count, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Status().callback, CountCallback);
    // The callback and the status are shared by the whole process, so both are put back for the
    // tests that follow.
    SetProgressCallback(nullptr);
    ResetStatus();
}

// While a transfer runs a check could load or release the library under it: refused, from
// another thread and from the running transfer's own callback.
TEST_F(JobCheck, ACheckWhileATransferRunsIsRefused) {
    const ComSetting job = Job(1, 64, folder.File("OUT.XLS"));
    {
        const rukht::testing::TransferElsewhere running;
        EXPECT_EQ(Check(job).result, HTE_FAIL);
    }
    EXPECT_EQ(Check(job).result, 0);
}

}  // namespace
