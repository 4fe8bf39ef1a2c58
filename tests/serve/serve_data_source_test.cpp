// rukht serve's database jobs whose settings name an ODBC data source (mdb.dsn) of the tests'
// PostgreSQL server: such a job needs no database file (the store does not use one), `rukht
// serve --check` reports what the library's check of the job (RukHTCheckJob) finds of the data
// source and its table, and the serve stores the uploads in that table.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "console/console_text.h"
#include "sim/terminal.h"
#include "support/serve_fixture.h"
#include "support/server_database.h"

namespace rukht_test {
namespace {

namespace testing = rukht::testing;
namespace sim = rukht::sim;

constexpr auto npos = std::string::npos;

// A message of the library as --check shows it: UTF-8, on one line.
std::string OnOneLine(const std::string &cp932) {
    std::string text = rukht::cli::ConsoleText(cp932);
    for (size_t at; (at = text.find("\r\n")) != npos;) text.replace(at, 2, " ");
    return text;
}

class ServeDataSource : public ::testing::Test {
  protected:
    // An upload job into `table` of the data source, without a database file.
    void WriteJob(const std::string &name, const std::string &table) {
        testing::WriteUploadJob(dir.File(name), {{"filetype", "32"},
                                                 {"foldfile", "1"},
                                                 {"mdb.mdb_type", "1"},
                                                 {"mdb.tablename", table},
                                                 {"mdb.dsn", db.SourceWithLogin()}});
    }
    ServerDatabase db{ServerKind::PostgreSQL};  // its data sources are rukht's too (the environment is inherited)
    testing::ServeFolder dir;
};

TEST_F(ServeDataSource, ACheckLooksAtTheTableAndNeedsNoDatabaseFile) {
    const std::string table = db.OwnTable("(code TEXT, jan TEXT, qty INTEGER)");
    dir.Folder("out");
    WriteJob("good.RHS", table);
    WriteJob("nosuch.RHS", "nosuch");
    testing::WriteText(dir.File("jobs"), "1 /dev/null good.RHS out\n2 /dev/zero nosuch.RHS out\n");
    std::string output;
    EXPECT_EQ(testing::RunRukht({"serve", "--check", dir.File("jobs")}, &output), 1) << output;
    EXPECT_EQ(output.find("jobs:1:"), npos) << output;
    const ServerReasons &reasons = ReasonsOf(ServerKind::PostgreSQL);
    EXPECT_NE(output.find("jobs:2: " + dir.File("nosuch.RHS") + ": " + OnOneLine(reasons.missingTable)), npos)
        << output;
    EXPECT_NE(output.find(reasons.missingTableText), npos) << output;
    EXPECT_EQ(output.find("database file"), npos) << output;
    EXPECT_NE(output.find("2 jobs, refused"), npos) << output;

    testing::WriteText(dir.File("jobs"), "1 /dev/null good.RHS out\n");
    EXPECT_EQ(testing::RunRukht({"serve", "--check", dir.File("jobs")}, &output), 0) << output;
    EXPECT_NE(output.find("1 job, ready to serve"), npos) << output;
}

TEST_F(ServeDataSource, TheUploadsGoIntoTheTableAndTheJournalNamesTheDataSource) {
    const std::string table = db.OwnTable("(code TEXT, jan TEXT, qty INTEGER)");
    const std::string out = dir.Folder("out");
    WriteJob("db.RHS", table);
    sim::TerminalOptions options;
    options.expectTimeoutMs = 30000;  // until the serve has started its worker
    sim::Terminal terminal(options);
    std::string error;
    ASSERT_TRUE(terminal.Open(&error)) << error;
    testing::WriteText(dir.File("jobs"), "1 " + terminal.DevicePath() + " db.RHS out\n");
    const std::vector<std::string> records = testing::Records("D", 3);
    terminal.Start(testing::FreshUpload(testing::UploadOf("STOCK", records)));
    const std::string journal = dir.File("serve.journal");
    testing::ServeProgram serve({"--journal", journal, dir.File("jobs")}, dir.File("serve.out"));
    ASSERT_TRUE(serve.started());
    ASSERT_TRUE(testing::WaitUntil([&] { return testing::JournalOf(journal, "COM1", "OK").size() == 1; }))
        << testing::ReadText(journal) << serve.Output();
    serve.Signal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(serve.WaitExit(&status, 30000));
    EXPECT_EQ(status, 0) << serve.Output();
    const testing::JournalLine done = testing::JournalOf(journal, "COM1", "OK")[0];
    EXPECT_EQ(done.records, "3");
    EXPECT_EQ(done.file, "DSN=" + db.SourceWithLogin());
    EXPECT_EQ(db.Sql("SELECT code || ',' || jan || ',' || qty FROM " + table + " ORDER BY code;"),
              records[0] + "\n" + records[1] + "\n" + records[2] + "\n");
    EXPECT_TRUE(testing::FilesIn(out).empty());
}

}  // namespace
}  // namespace rukht_test
