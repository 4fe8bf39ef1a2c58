// RukHTUploadMdb and RukHTDownloadMdb through a data source of a PostgreSQL or MariaDB server,
// with the simulated terminal on a pseudo-terminal: each record committed before its "ACK", the rows
// sent back, a wrong login or a missing table refused before any record with no secret shown
// or logged, and a server that goes away in the middle of an upload.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "protocol/ht_status.h"
#include "sim/download_exchange.h"
#include "sim/upload_exchange.h"
#include "support/serial_faults.h"
#include "support/server_database.h"
#include "support/sim_port.h"

namespace rukht_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
namespace sim = rukht::sim;

sim::UploadOptions Uploading(const std::string &announce, std::vector<std::string> records) {
    sim::UploadOptions options;
    options.announce = announce;
    options.records = std::move(records);
    return options;
}

std::string StatusMessage() { return rukht::Status().message; }

class ServerTransferTest : public ::testing::TestWithParam<ServerKind> {
  protected:
    ComSet com{1, 1, 1, 1, 1, 1};  // COM1, 115200, direct, VOL, checksum 1, frames
    MdbSet mdb{};

    void UseServer(const ServerDatabase &db, const std::string &table) {
        mdb.mdb_type = 1;
        std::snprintf(mdb.dsn, sizeof mdb.dsn, "%s", db.Source().c_str());
        std::snprintf(mdb.uid, sizeof mdb.uid, "%s", kServerUser);
        std::snprintf(mdb.pwd, sizeof mdb.pwd, "%s", db.password().c_str());
        std::snprintf(mdb.tablename, sizeof mdb.tablename, "%s", table.c_str());
    }
    // The rows the server has committed, counted by psql at each "ACK" the host writes.
    static void CountRowsAtAcks(rukht::testing::SerialFaults *faults, const ServerDatabase &db,
                                const std::string &table) {
        faults->WatchWrites([&db, table](const std::string &bytes) {
            return bytes == "ACK\r" ? db.Sql("SELECT COUNT(*) FROM " + table + ";") : std::string();
        });
    }
    static std::vector<std::string> NotesAtAcks(const rukht::testing::SerialFaults &faults) {
        std::vector<std::string> notes;
        for (const rukht::testing::RecordedWrite &w : faults.writes())
            if (w.bytes == "ACK\r") notes.push_back(w.note);
        return notes;
    }
};

TEST_P(ServerTransferTest, UploadCommitsEachRecordBeforeItsAckAndTheDownloadSendsTheRowsBack) {
    ServerDatabase db(GetParam());
    const std::string t = db.OwnTable("(code VARCHAR(20), name TEXT, qty INTEGER)");
    UseServer(db, t);
    {
        rukht::testing::SimPort sim(
            sim::UploadScenario(Uploading("STOCK@3", {"A01,ボルト,12", "A02,ナット,3", "A03,座金,5"})));
        rukht::testing::SerialFaults faults;
        CountRowsAtAcks(&faults, db, t);
        // No folder and no file: the data source is the whole of where the rows go.
        EXPECT_EQ(RukHTUploadMdb("", "", &com, nullptr, &mdb), 0) << StatusMessage();
        EXPECT_TRUE(sim.WaitDone()) << sim.Report();
        EXPECT_EQ(rukht::Status().count, 3);
        // The file name's, the three records', "END"'s.
        EXPECT_THAT(NotesAtAcks(faults), ElementsAre("0\n", "1\n", "2\n", "3\n", "3\n"));
    }
    EXPECT_EQ(db.Sql("SELECT * FROM " + t + " ORDER BY code;"), u8"A01|ボルト|12\nA02|ナット|3\nA03|座金|5\n");

    sim::DownloadOptions options;
    options.result = std::make_shared<sim::DownloadResult>();
    rukht::testing::SimPort sim(sim::DownloadScenario(options));
    EXPECT_EQ(RukHTDownloadMdb("STOCK", "", "", &com, nullptr, &mdb), 0) << StatusMessage();
    EXPECT_TRUE(sim.WaitDone()) << sim.Report();
    EXPECT_EQ(options.result->title, "STOCK");
    EXPECT_THAT(options.result->records, ElementsAre("A01,ボルト,12", "A02,ナット,3", "A03,座金,5"));
    EXPECT_EQ(rukht::Status().total, 3);
}

// The connection is made after the terminal's file name, as for a database file: the
// terminal gets "CAN" before its first record, and the password is in no message, no log
// line and nothing on the line.
TEST_P(ServerTransferTest, WrongPasswordOrMissingTableEndsBeforeAnyRecordWithTheSecretNowhere) {
    ServerDatabase db(GetParam());
    const std::string t = db.OwnTable("(code VARCHAR(20))");
    const std::string wrong = "Wr0ng-S3cret";
    struct Case {
        const char *what;
        std::string table, password;
        const char *start;
    };
    const Case cases[] = {
        {"wrong password", t, wrong, ReasonsOf(GetParam()).wrongLogin},
        {"missing table", "nosuch", db.password(), ReasonsOf(GetParam()).missingTable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UseServer(db, c.table);
        std::snprintf(mdb.pwd, sizeof mdb.pwd, "%s", c.password.c_str());
        rukht::testing::TempFolder folder;
        const std::string log = folder.File("log.txt");
        ASSERT_NE(RukHTDataLogStart(log.c_str()), 0);
        rukht::testing::SimPort sim(sim::UploadScenario(Uploading("STOCK@2", {"A01", "A02"})));
        EXPECT_EQ(RukHTUploadMdb("", "", &com, nullptr, &mdb), HTE_FILE);
        RukHTDataLogEnd();
        EXPECT_TRUE(sim.WaitDone()) << sim.Report();
        EXPECT_THAT(StatusMessage(), StartsWith(c.start));
        EXPECT_EQ(rukht::Status().count, 0);
        EXPECT_EQ(sim.HostLines().back(), "CAN");
        for (const std::string &secret : {wrong, db.password()}) {
            EXPECT_THAT(StatusMessage(), Not(HasSubstr(secret)));
            EXPECT_THAT(rukht::testing::ReadBytes(log), Not(HasSubstr(secret)));
            EXPECT_THAT(sim.HostBytes(), Not(HasSubstr(secret)));
        }
        EXPECT_THAT(rukht::testing::ReadBytes(log), HasSubstr("[FNAME] STOCK@2"));
    }
    EXPECT_EQ(db.Sql("SELECT COUNT(*) FROM " + t + ";"), "0\n");
}

// A server of this test's own, halted (as a crash would) right after the third record's
// commit: that record is still acknowledged, the fourth cannot be inserted, the terminal gets
// "CAN" and keeps it. Started again, the server has the three, and the next upload works.
TEST_P(ServerTransferTest, ServerThatGoesAwayEndsTheUploadWithWriteErrorAndTheNextOneWorks) {
    OwnServer server(GetParam());
    ASSERT_TRUE(server.started());
    ServerDatabase db(server.state());
    const std::string t = db.OwnTable("(code VARCHAR(20))");
    UseServer(db, t);
    {
        rukht::testing::SimPort sim(sim::UploadScenario(Uploading("STOCK@5", {"A01", "A02", "A03", "A04", "A05"})));
        rukht::testing::SerialFaults faults;
        int acks = 0;
        faults.WatchWrites([&](const std::string &bytes) {
            if (bytes == "ACK\r" && ++acks == 4) server.Halt();  // the file name's, then A01..A03
            return std::string();
        });
        EXPECT_EQ(RukHTUploadMdb("", "", &com, nullptr, &mdb), HTE_WRITE);
        EXPECT_TRUE(sim.WaitDone()) << sim.Report();
        EXPECT_THAT(StatusMessage(), StartsWith("データの追加に失敗しました\r\n"));
        EXPECT_EQ(rukht::Status().count, 3);
        EXPECT_EQ(sim.HostLines().back(), "CAN");
    }
    ASSERT_TRUE(server.Resume());
    EXPECT_EQ(db.Sql("SELECT code FROM " + t + " ORDER BY code;"), "A01\nA02\nA03\n");

    rukht::testing::SimPort sim(sim::UploadScenario(Uploading("STOCK@2", {"A04", "A05"})));
    EXPECT_EQ(RukHTUploadMdb("", "", &com, nullptr, &mdb), 0) << StatusMessage();
    EXPECT_TRUE(sim.WaitDone()) << sim.Report();
    EXPECT_EQ(db.Sql("SELECT code FROM " + t + " ORDER BY code;"), "A01\nA02\nA03\nA04\nA05\n");
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerTransferTest, kEveryServer, ServerKindName);

}  // namespace
}  // namespace rukht_test
