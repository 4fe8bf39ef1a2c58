// rukht serve with eight simulated terminals uploading at once into one table of the
// PostgreSQL server: every record there exactly once, each port's rows in the order sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sim/terminal.h"
#include "support/serve_fixture.h"
#include "support/server_database.h"

namespace rukht_test {
namespace {

namespace testing = rukht::testing;
namespace sim = rukht::sim;

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A database job of a data source names no database file. The login is the data source's own.
TEST(ServeIntoServer, EightTerminalsAtOnceStoreEveryRecordOnceAndEachPortInOrder) {
    ServerDatabase db(ServerKind::PostgreSQL);  // its data sources are the serve's too (the environment is inherited)
    const std::string t = db.OwnTable("(code TEXT, jan TEXT, qty INTEGER)");
    testing::ServeFolder dir;
    testing::WriteUploadJob(dir.File("db.RHS"), {{"filetype", "32"},
                                                 {"foldfile", "1"},
                                                 {"mdb.mdb_type", "1"},
                                                 {"mdb.tablename", t},
                                                 {"mdb.dsn", db.SourceWithLogin()}});
    const std::string out = dir.Folder("out");
    constexpr int kPorts = 8, kRecords = 100;
    std::vector<std::unique_ptr<sim::Terminal>> terminals;
    std::vector<std::vector<std::string>> sent;
    std::string jobs;
    for (int port = 1; port <= kPorts; ++port) {
        sim::TerminalOptions options;
        options.expectTimeoutMs = 30000;  // until the serve has started its workers
        terminals.push_back(std::make_unique<sim::Terminal>(options));
        std::string error;
        ASSERT_TRUE(terminals.back()->Open(&error)) << error;
        jobs += std::to_string(port) + " " + terminals.back()->DevicePath() + " db.RHS " + out + "\n";
        sent.push_back(testing::Records("P" + std::to_string(port), kRecords));
        terminals.back()->Start(testing::FreshUpload(testing::UploadOf("STOCK", sent.back())));
    }
    testing::WriteText(dir.File("jobs"), jobs);
    const std::string journal = dir.File("serve.journal");
    testing::ServeProgram serve({"--journal", journal, dir.File("jobs")}, dir.File("serve.out"));
    ASSERT_TRUE(serve.started());
    for (auto &terminal : terminals) {
        ASSERT_TRUE(terminal->WaitDone(60000)) << testing::ReadText(journal) << serve.Output();
        EXPECT_EQ(terminal->Failure(), "") << terminal->transcript().Format();
    }
    for (int port = 1; port <= kPorts; ++port)
        ASSERT_TRUE(testing::WaitUntil([&] {
            return testing::JournalOf(journal, "COM" + std::to_string(port), "OK").size() == 1;
        })) << testing::ReadText(journal);
    serve.Signal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(serve.WaitExit(&status, 30000));
    EXPECT_EQ(status, 0) << serve.Output();

    // Each record commits in a transaction of its own, one after the other per port: the
    // order of their transaction ids is the order in which a port's records were inserted.
    std::vector<std::string> all;
    for (int port = 1; port <= kPorts; ++port) {
        SCOPED_TRACE(port);
        std::vector<std::string> rows = Lines(db.Sql("SELECT code || ',' || jan || ',' || qty FROM " + t +
                                                     " WHERE code LIKE 'P" + std::to_string(port) +
                                                     "-%' ORDER BY xmin::text::bigint;"));
        EXPECT_EQ(rows, sent[port - 1]);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    EXPECT_EQ(db.Sql("SELECT COUNT(*), COUNT(DISTINCT code) FROM " + t + ";"),
              std::to_string(kPorts * kRecords) + "|" + std::to_string(kPorts * kRecords) + "\n");
    EXPECT_TRUE(testing::FilesIn(out).empty());
}

}  // namespace
}  // namespace rukht_test
