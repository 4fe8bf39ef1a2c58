// The database store against PostgreSQL and MariaDB servers through data sources: Japanese
// text as the server's characters whatever its encoding (the server's own client reads them in
// UTF-8), a text the database cannot hold refused whole, a wrong password and a missing table
// refused with their reasons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RukHTCom.h"
#include "store/mdb_store.h"
#include "support/odbc_spy.h"
#include "support/server_database.h"

namespace rukht_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class ServerStoreTest : public ::testing::Test {
  protected:
    explicit ServerStoreTest(ServerKind kind) : db(kind) {
        mdb.mdb_type = 1;
        UseSource(db.Source());
        UseLogin(kServerUser, db.password());
    }
    ~ServerStoreTest() override {
        rukht::MdbClose();
        EXPECT_EQ(guard.spy().handlesHeld, 0);
        EXPECT_EQ(guard.spy().connectionsOpen, 0);
    }
    void UseSource(const std::string &dsn) { std::snprintf(mdb.dsn, sizeof mdb.dsn, "%s", dsn.c_str()); }
    void UseTable(const std::string &t) { std::snprintf(mdb.tablename, sizeof mdb.tablename, "%s", t.c_str()); }
    void UseLogin(const std::string &uid, const std::string &pwd) {
        std::snprintf(mdb.uid, sizeof mdb.uid, "%s", uid.c_str());
        std::snprintf(mdb.pwd, sizeof mdb.pwd, "%s", pwd.c_str());
    }

    // Writes the records; the number written before the first failure (message set).
    size_t Upload(const std::vector<std::string> &records) {
        if (!rukht::MdbOpenUpload("", nullptr, &mdb, message)) return 0;
        size_t written = 0;
        for (const std::string &r : records) {
            char record[256];
            std::snprintf(record, sizeof record, "%s", r.c_str());
            if (!rukht::MdbWriteRecord(record, nullptr, &mdb, message)) break;
            ++written;
        }
        rukht::MdbClose();
        return written;
    }

    bool Download(std::vector<std::string> *records, int32_t *total) {
        if (!rukht::MdbOpenDownload("", nullptr, &mdb, total, message)) return false;
        for (int rows = 0; rows < 1000; ++rows) {
            char record[256];
            bool end = false;
            if (!rukht::MdbReadRecord(record, sizeof record, &end, message)) return false;
            if (end) break;
            records->push_back(record);
        }
        rukht::MdbClose();
        return true;
    }

    ServerDatabase db;
    SpyGuard guard;
    MdbSet mdb{};
    char message[rukht::kStoreMessageSize] = {0};
};

class ServerStoreOfKindTest : public ServerStoreTest, public ::testing::WithParamInterface<ServerKind> {
  protected:
    ServerStoreOfKindTest() : ServerStoreTest(GetParam()) {}
};

// A server with one of its data sources; PostgreSQL's through either driver.
struct SourceCase {
    ServerKind kind;
    bool unicodeDriver;
};
void PrintTo(const SourceCase &c, std::ostream *os) {
    *os << NameOf(c.kind) << (c.unicodeDriver ? " (Unicode driver)" : "");
}

class ServerStoreSourceTest : public ServerStoreTest, public ::testing::WithParamInterface<SourceCase> {
  protected:
    ServerStoreSourceTest() : ServerStoreTest(GetParam().kind) {
        if (GetParam().unicodeDriver) UseSource(db.SourceUnicode());
    }
};

// Kana, kanji and the characters in which code page 932 differs from plain Shift_JIS (～ is
// U+FF5E, － U+FF0D, the NEC and IBM extensions ①, ㈱ and 髙) arrive as their characters and
// come back as the same code page 932 records.
TEST_P(ServerStoreSourceTest, JapaneseTextIsTheServersCharactersBothWays) {
    const std::string t = db.OwnTable(std::string("(code VARCHAR(20), name TEXT, qty INTEGER, d ") + db.Timestamp() +
                                      ")");
    UseTable(t);
    const std::vector<std::string> records = {"A01,ボルト,12,04/03/15", "ｶﾅ,髙橋～①㈱－,3", "A03,,5"};
    ASSERT_EQ(Upload(records), records.size()) << message;
    EXPECT_EQ(db.Sql("SELECT code, name, qty, d FROM " + t + " ORDER BY qty DESC;"),
              u8"A01|ボルト|12|2004-03-15 00:00:00\n"
              u8"A03|<NULL>|5|<NULL>\n"
              u8"ｶﾅ|髙橋～①㈱－|3|<NULL>\n");
    EXPECT_EQ(db.Sql("SELECT CHAR_LENGTH(name) FROM " + t + " WHERE qty = 3;"), "6\n");

    db.Sql("DELETE FROM " + t + "; INSERT INTO " + t + u8" VALUES ('B01', '在庫～表①', 7, '2005-06-07 08:09:10');");
    std::vector<std::string> back;
    int32_t total = 0;
    ASSERT_TRUE(Download(&back, &total)) << message;
    EXPECT_EQ(total, 1);
    EXPECT_THAT(back, ElementsAre("B01,在庫～表①,7,2005-06-07 08:09:10"));
}

INSTANTIATE_TEST_SUITE_P(Sources, ServerStoreSourceTest,
                         ::testing::Values(SourceCase{ServerKind::PostgreSQL, false},
                                           SourceCase{ServerKind::PostgreSQL, true},
                                           SourceCase{ServerKind::MariaDB, false}));

// A latin1 database holds no kana: the record is refused with the server's reason and none of
// it is in the table; the rows before it stay. Left to itself a PostgreSQL connection would be
// SQL_ASCII in the C locale, which stores the bytes as wrong characters instead, and the
// MariaDB server (not strict, mariadb_server.sh) would store "???".
TEST_P(ServerStoreOfKindTest, TextTheDatabaseCannotHoldIsRefusedWholeAndTheRowsBeforeStay) {
    setenv("LC_ALL", "C", 1);  // psqlODBC takes the connection's encoding from the locale
    UseSource(db.SourceLatin1());
    const std::string t = db.OwnTable("(code VARCHAR(20), name TEXT)", "rukht_latin1");
    UseTable(t);
    EXPECT_EQ(Upload({"A01,bolt", "A02,ボルト", "A03,nut"}), 1u);
    EXPECT_THAT(message, StartsWith(ReasonsOf(GetParam()).cannotHold));
    EXPECT_THAT(message, HasSubstr(ReasonsOf(GetParam()).cannotHoldText));
    EXPECT_EQ(db.Sql("SELECT * FROM " + t + ";", "rukht_latin1"), "A01|bolt\n");
}

TEST_P(ServerStoreOfKindTest, WrongLoginAndMissingTableFailWithTheirReasonsAndNoSecret) {
    const ServerReasons &reasons = ReasonsOf(GetParam());
    const std::string t = db.OwnTable("(code VARCHAR(20))");
    const std::string wrong = "Wr0ng-S3cret";
    struct Case {
        const char *what;
        std::string dsn, table, uid, pwd;
        bool reached;
        const char *start;
        const char *reason;
    };
    const Case cases[] = {
        {"the table", db.Source(), t, kServerUser, db.password(), true, "", ""},
        {"the login of the data source", db.SourceWithLogin(), t, "", "", true, "", ""},
        {"a wrong password", db.Source(), t, kServerUser, wrong, false, reasons.wrongLogin, reasons.wrongLoginText},
        {"an unknown user", db.Source(), t, "nobody_here", wrong, false, reasons.wrongLogin, "nobody_here"},
        {"a missing table", db.Source(), "nosuch", kServerUser, db.password(), false, reasons.missingTable,
         reasons.missingTableText},
        {"an unknown data source", "NoSuchSource", t, kServerUser, db.password(), false,
         "データベース接続に失敗しました\r\nIM002 ", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UseSource(c.dsn);
        UseTable(c.table);
        UseLogin(c.uid, c.pwd);
        message[0] = '\0';
        EXPECT_EQ(rukht::CheckDatabaseTarget(mdb, nullptr, message), c.reached) << message;
        EXPECT_THAT(message, StartsWith(c.start));
        EXPECT_THAT(message, HasSubstr(c.reason));
        EXPECT_THAT(message, Not(HasSubstr(wrong)));
        EXPECT_THAT(message, Not(HasSubstr(db.password())));
        // The upload and the download fail the same way at their open.
        if (!c.reached) {
            char checked[rukht::kStoreMessageSize];
            std::snprintf(checked, sizeof checked, "%s", message);
            EXPECT_EQ(Upload({"A01"}), 0u);
            EXPECT_STREQ(message, checked);
            std::vector<std::string> rows;
            int32_t total = 9;
            EXPECT_FALSE(Download(&rows, &total));
            EXPECT_EQ(total, 0);
            rukht::MdbClose();
        }
        EXPECT_EQ(guard.spy().handlesHeld, 0);
    }
    EXPECT_EQ(db.Sql("SELECT COUNT(*) FROM " + t + ";"), "0\n");
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerStoreOfKindTest, kEveryServer, ServerKindName);

}  // namespace
}  // namespace rukht_test
