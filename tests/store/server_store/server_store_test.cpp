// The database store against a PostgreSQL server through a data source: Japanese text as the
// server's characters whatever its encoding (psql reads them in UTF-8), a text the database
// cannot hold refused whole, a wrong password and a missing table refused with their reasons.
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
    ServerDatabase db;
    SpyGuard guard;
    MdbSet mdb{};
    char message[rukht::kStoreMessageSize] = {0};

    ServerStoreTest() {
        mdb.mdb_type = 1;
        UseSource(kServerSource);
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
};

class ServerStoreDriverTest : public ServerStoreTest,
                              public ::testing::WithParamInterface<const char *> {};

// Kana, kanji and the characters in which code page 932 differs from plain Shift_JIS (～ is
// U+FF5E, － U+FF0D, the NEC and IBM extensions ①, ㈱ and 髙) arrive as their characters, through
// either driver, and come back as the same code page 932 records.
TEST_P(ServerStoreDriverTest, JapaneseTextIsTheServersCharactersBothWays) {
    UseSource(GetParam());
    const std::string t = db.OwnTable("(code VARCHAR(20), name TEXT, qty INTEGER, d TIMESTAMP)");
    UseTable(t);
    const std::vector<std::string> records = {"A01,ボルト,12,04/03/15", "ｶﾅ,髙橋～①㈱－,3", "A03,,5"};
    ASSERT_EQ(Upload(records), records.size()) << message;
    EXPECT_EQ(db.Sql("SELECT code, name, qty, d FROM " + t + " ORDER BY qty DESC;"),
              u8"A01|ボルト|12|2004-03-15 00:00:00\n"
              u8"A03|<NULL>|5|<NULL>\n"
              u8"ｶﾅ|髙橋～①㈱－|3|<NULL>\n");
    EXPECT_EQ(db.Sql("SELECT length(name) FROM " + t + " WHERE qty = 3;"), "6\n");

    db.Sql("DELETE FROM " + t + "; INSERT INTO " + t +
           u8" VALUES ('B01', '在庫～表①', 7, '2005-06-07 08:09:10');");
    std::vector<std::string> back;
    int32_t total = 0;
    ASSERT_TRUE(Download(&back, &total)) << message;
    EXPECT_EQ(total, 1);
    EXPECT_THAT(back, ElementsAre("B01,在庫～表①,7,2005-06-07 08:09:10"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, ServerStoreDriverTest,
                         ::testing::Values(kServerSource, kServerSourceUnicode));

// A LATIN1 database holds no kana: the record is refused with the server's reason and none of
// it is in the table; the rows before it stay. Left to itself the connection would be
// SQL_ASCII in the C locale, which stores the bytes as wrong characters instead.
TEST_F(ServerStoreTest, TextTheDatabaseCannotHoldIsRefusedWholeAndTheRowsBeforeStay) {
    setenv("LC_ALL", "C", 1);  // psqlODBC takes the connection's encoding from the locale
    UseSource(kServerSourceLatin1);
    const std::string t = db.OwnTable("(code VARCHAR(20), name TEXT)", "rukht_latin1");
    UseTable(t);
    EXPECT_EQ(Upload({"A01,bolt", "A02,ボルト", "A03,nut"}), 1u);
    EXPECT_THAT(message, StartsWith("データの追加に失敗しました\r\n22P05 "));
    EXPECT_THAT(message, HasSubstr("LATIN1"));
    EXPECT_EQ(db.Sql("SELECT * FROM " + t + ";", "rukht_latin1"), "A01|bolt\n");
}

TEST_F(ServerStoreTest, WrongLoginAndMissingTableFailWithTheirReasonsAndNoSecret) {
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
        {"the table", kServerSource, t, kServerUser, db.password(), true, "", ""},
        {"the login of the data source", kServerSourceWithLogin, t, "", "", true, "", ""},
        {"a wrong password", kServerSource, t, kServerUser, wrong, false,
         "データベース接続に失敗しました\r\n08001 ", "password authentication failed"},
        {"an unknown user", kServerSource, t, "nobody_here", wrong, false,
         "データベース接続に失敗しました\r\n08001 ", "nobody_here"},
        // psqlODBC prepares on the server when the columns are asked for.
        {"a missing table", kServerSource, "nosuch", kServerUser, db.password(), false,
         "列数の取得に失敗しました\r\n42P01 ", "\"nosuch\" does not exist"},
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

}  // namespace
}  // namespace rukht_test
