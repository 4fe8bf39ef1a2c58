// The database store's connection: refusing missing files without touching ODBC, the
// connection string, the table name as a quoted identifier, and failures with diagnostics.
#include <gmock/gmock.h>

#include "mdb_fixture.h"

namespace rukht_test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

// Opens the store for upload and download with good and bad settings, and checks what reached
// ODBC, what text came back and what the database holds afterwards. A test fills the fixture's
// mdb, calls the open functions, and reads message for the failure text. The spy behind guard
// records the connection string, the queries and the handles held, which shows how far a refused
// open got. Rows are checked separately through db.Sql. Handles are counted after MdbClose, also
// when the open failed; CheckDatabaseTarget is the exception and has to clean up by itself.
TEST_F(MdbStoreTest, MissingFileOrFolderIsRefusedBeforeAnyOdbcCall) {
    for (const std::string &path : {db.folder() + "/NONE.MDB", db.folder()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(rukht::MdbOpenUpload(path.c_str(), nullptr, &mdb, message));
        EXPECT_STREQ(message, "指定されたデータベースファイルは存在しません");
        // The total starts at a value other than zero, so the zero expected below shows that the
        // failed open wrote it.
        int32_t total = 7;
        EXPECT_FALSE(rukht::MdbOpenDownload(path.c_str(), nullptr, &mdb, &total, message));
        EXPECT_STREQ(message, "指定されたデータベースファイルは存在しません");
        EXPECT_EQ(total, 0);
        // The count is not reset between the two paths, so zero here covers both opens for both of
        // them.
        EXPECT_EQ(guard.spy().calls, 0);
    }
}

// A closing brace inside a braced value is doubled, while an opening brace and '=' stay as they
// are: p}w{=x becomes {p}}w{=x}. The path goes out twice, braced as DBQ and plain as Database.
TEST_F(MdbStoreTest, ConnectionStringBracesEveryValueAndRepeatsAPlainPath) {
    db.Sql("CREATE TABLE t (A TEXT);");
    std::snprintf(mdb.uid, sizeof mdb.uid, "%s", "sa");
    std::snprintf(mdb.pwd, sizeof mdb.pwd, "%s", "p}w{=x");
    ASSERT_TRUE(Upload({"1"})) << message;
    EXPECT_EQ(guard.spy().connectionString, "Driver={Microsoft Access Driver (*.mdb)};DBQ={" + db.path() +
                                                "};Uid={sa};Pwd={p}}w{=x};Database=" + db.path() + ";");

    // An empty user name and password drop their attributes altogether; they are not sent as empty
    // braces.
    mdb.uid[0] = mdb.pwd[0] = '\0';
    ASSERT_TRUE(Upload({"2"})) << message;
    EXPECT_EQ(guard.spy().connectionString,
              "Driver={Microsoft Access Driver (*.mdb)};DBQ={" + db.path() + "};Database=" + db.path() + ";");
    EXPECT_EQ(db.Sql("SELECT A FROM t;"), "1\n2\n");
}

// The plain Database copy has no braces to protect it, so a path holding either brace goes out as
// DBQ alone.
TEST_F(MdbStoreTest, PathThatCouldEndAnUnbracedValueIsGivenOnlyInBraces) {
    for (const char *name : {"a}b.MDB", "a{b.MDB"}) {
        std::string path = db.folder() + "/" + name;
        // VACUUM INTO writes a copy of the database under the odd name. The file has to exist, or
        // the open would stop at the missing file check before building a connection string.
        db.Sql("VACUUM INTO '" + path + "';");
        rukht::MdbOpenUpload(path.c_str(), nullptr, &mdb, message);  // the driver decides
        EXPECT_THAT(guard.spy().connectionString, Not(HasSubstr("Database="))) << name;
        // Closes whether or not the open succeeded, so the next name starts without a connection.
        rukht::MdbClose();
    }
}

// SQLite's driver splits the connection string at every ';', braces or not: the rest of a
// value would name another database file (or an extension library to load). Such a value
// never reaches the driver.
TEST_F(MdbStoreTest, ValueHoldingASemicolonIsRefusedBeforeTheDriverSeesIt) {
    db.Sql("CREATE TABLE t (A TEXT);");
    const std::string other = db.folder() + "/OTHER.MDB";
    // The copy is made while t is still empty, so a row found in it later could only have come
    // from a connection to the wrong file.
    db.Sql("VACUUM INTO '" + other + "';");
    // Split at its semicolons, this value would leave x as the password and add a Database
    // attribute naming the other file.
    const std::string inject = "x;Database=" + other + ";";
    const std::string semicolonPath = db.folder() + "/a;Database=OTHER.MDB;.MDB";
    // A real file stands at the path with semicolons too, so the refusal cannot be mistaken for
    // the one about a missing file.
    db.Sql("VACUUM INTO '" + semicolonPath + "';");
    struct Case {
        const char *what;
        std::string path, uid, pwd;
    };
    const Case cases[] = {
        {"password", db.path(), "", inject},
        {"user", db.path(), inject, ""},
        {"path", semicolonPath, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::snprintf(mdb.uid, sizeof mdb.uid, "%s", c.uid.c_str());
        std::snprintf(mdb.pwd, sizeof mdb.pwd, "%s", c.pwd.c_str());
        // Cleared for each case, so an empty string after the open speaks for this case and not
        // for an earlier one.
        guard.spy().connectionString.clear();
        EXPECT_FALSE(rukht::MdbOpenUpload(c.path.c_str(), nullptr, &mdb, message));
        EXPECT_STREQ(message,
                     "データベース接続に失敗しました\r\n"
                     "ファイル名、ユーザー名、パスワードに「;」は使用できません");
        EXPECT_EQ(guard.spy().connectionString, "");  // SQLDriverConnect was not called
        int32_t total = 5;
        EXPECT_FALSE(rukht::MdbOpenDownload(c.path.c_str(), nullptr, &mdb, &total, message));
        EXPECT_EQ(total, 0);
        rukht::MdbClose();
        EXPECT_EQ(guard.spy().handlesHeld, 0);
    }
    // A ';' as the second byte of a double-byte character does not exist (second bytes start
    // at 0x40), and the same values without it connect.
    mdb.uid[0] = '\0';
    // An equals sign alone is allowed in a value: it starts no new attribute as long as no
    // semicolon comes before it.
    std::snprintf(mdb.pwd, sizeof mdb.pwd, "%s", "x=Database");
    ASSERT_TRUE(Upload({"1"})) << message;
    EXPECT_EQ(db.Sql("SELECT A FROM t;"), "1\n");
    // The row went to the main database, and the copy's table is as empty as when it was made.
    EXPECT_EQ(db.Sql("ATTACH '" + other + "' AS o; SELECT COUNT(*) FROM o.t;"), "0\n");
}

// Doubling has to go by characters, not bytes. The second byte here equals a closing brace, and
// doubling it would change the file name; the plain Database copy would also be dropped without
// need.
TEST_F(MdbStoreTest, DoubleByteCharacterEndingLikeABraceIsNotDoubled) {
    db.Sql("CREATE TABLE t (A TEXT);");
    std::string path = db.folder() + "/在庫±.MDB";  // '±' is 0x81 0x7D
    // The same file under its UTF-8 name, for the SQL that creates and reads it; the store gets
    // the double-byte form.
    std::string copy = db.folder() + u8"/在庫±.MDB";
    // Attaching creates the file, and its own t lets the checks below tell it from the main
    // database, whose t must stay empty.
    db.Sql("ATTACH '" + copy + "' AS c; CREATE TABLE c.t (A TEXT);");
    ASSERT_TRUE(rukht::MdbOpenUpload(path.c_str(), nullptr, &mdb, message)) << message;
    char record[] = "x";
    ASSERT_TRUE(rukht::MdbWriteRecord(record, nullptr, &mdb, message)) << message;
    rukht::MdbClose();
    EXPECT_EQ(guard.spy().connectionString,
              "Driver={Microsoft Access Driver (*.mdb)};DBQ={" + path + "};Database=" + path + ";");
    EXPECT_EQ(db.Sql("ATTACH '" + copy + "' AS c; SELECT A FROM c.t;"), "x\n");
    EXPECT_EQ(db.Sql("SELECT COUNT(*) FROM t;"), "0\n");
}

TEST_F(MdbStoreTest, TableNameHoldingTheQuoteCharacterIsRefusedBeforeAnyQuery) {
    // The row is the witness: had one of the names below closed the quoted identifier and run its
    // DROP TABLE, the last query of this test would not find it.
    db.Sql("CREATE TABLE keep (A TEXT); INSERT INTO keep VALUES ('x');");
    // A lead byte before the quote does not hide it: '"' is never the second byte of a
    // character.
    for (const char *name : {"keep\"; DROP TABLE keep; --", "a\"b", "\"", "keep\x82\"; DROP TABLE keep; --"}) {
        SCOPED_TRACE(name);
        UseTable(name);
        EXPECT_FALSE(rukht::MdbOpenUpload(db.path().c_str(), nullptr, &mdb, message));
        EXPECT_STREQ(message, "テーブル名に使用できない文字が含まれています");
        int32_t total = 0;
        EXPECT_FALSE(rukht::MdbOpenDownload(db.path().c_str(), nullptr, &mdb, &total, message));
        EXPECT_STREQ(message, "テーブル名に使用できない文字が含まれています");
        // Queries gather over the loop, so an empty list means that none of the names so far led
        // to one.
        EXPECT_TRUE(guard.spy().queries.empty());
        rukht::MdbClose();
    }
    EXPECT_EQ(db.Sql("SELECT A FROM keep;"), "x\n");
}

// A semicolon is fine in a table name, since the name goes into a quoted identifier in the query
// and not into the connection string.
TEST_F(MdbStoreTest, TableNameWithSpacesSemicolonsAndJapaneseIsQuoted) {
    db.Sql(u8"CREATE TABLE \"在庫 表;x\" (A TEXT);");
    UseTable("在庫 表;x");
    ASSERT_TRUE(Upload({"1"})) << message;
    EXPECT_EQ(guard.spy().queries.back(), "INSERT INTO \"在庫 表;x\" VALUES (?)");
    EXPECT_EQ(db.Sql(u8"SELECT A FROM \"在庫 表;x\";"), "1\n");
}

TEST_F(MdbStoreTest, MissingTableFailsWithTheStepAndTheDriversDiagnostic) {
    UseTable("nosuch");
    EXPECT_FALSE(Upload({"1"}));
    EXPECT_THAT(message, StartsWith("ステートメントの準備に失敗しました\r\n"));
    EXPECT_THAT(message, HasSubstr("no such table"));
    // The second line holds the five-character SQLSTATE, the driver's native error number in
    // parentheses and its text, in the shape of HY000 (1) and then words.
    EXPECT_THAT(message, MatchesRegex("[^\r]*\r\n[0-9A-Z]{5} \\(-?[0-9]+\\) .+"));
    rukht::MdbClose();

    std::vector<std::string> records;
    int32_t total = 0;
    EXPECT_FALSE(Download(&records, &total));
    // A download counts the records first, so the same missing table shows up at another step than
    // in the upload, which fails on preparing its INSERT.
    EXPECT_THAT(message, StartsWith("レコード件数の取得ができませんでした\r\n"));
    EXPECT_THAT(message, HasSubstr("no such table"));
}

TEST_F(MdbStoreTest, FileThatIsNoDatabaseFailsAndReleasesEverything) {
    std::string junk = db.folder() + "/JUNK.MDB";
    FILE *f = std::fopen(junk.c_str(), "w");
    std::fputs("this is not a database file, only text ...................................", f);
    std::fclose(f);
    EXPECT_FALSE(rukht::MdbOpenUpload(junk.c_str(), nullptr, &mdb, message));
    // The line break shows that a diagnostic follows the step's text. Which step notices the junk
    // is left open.
    EXPECT_THAT(message, HasSubstr("\r\n"));
    rukht::MdbClose();
    EXPECT_EQ(guard.spy().handlesHeld, 0);
}

TEST_F(MdbStoreTest, ErrorTextWithoutDiagnosticIsTheTextAlone) {
    // With null pointers there is no diagnostic to fetch, so neither a line break nor a second
    // line may follow the text.
    rukht::MdbErrorText(message, nullptr, nullptr, nullptr, "データベース接続に失敗しました");
    EXPECT_STREQ(message, "データベース接続に失敗しました");
}

TEST_F(MdbStoreTest, ClosingTwiceIsHarmless) {
    db.Sql("CREATE TABLE t (A TEXT);");
    ASSERT_TRUE(rukht::MdbOpenUpload(db.path().c_str(), nullptr, &mdb, message)) << message;
    rukht::MdbClose();
    rukht::MdbClose();
    EXPECT_EQ(guard.spy().handlesHeld, 0);
}

}  // namespace
}  // namespace rukht_test

namespace rukht_test {
namespace {

// A data source named in mdb.dsn: the connection names it and nothing of the file path, which
// need not exist. SQLite's driver behind it reads the file the data source names.
class MdbDataSourceTest : public MdbStoreTest {
  protected:
    // No file is created here, so an open that succeeds with this path shows that the path was not
    // consulted. The base class is built first, which makes db usable in this initializer.
    const std::string missingPath = db.folder() + "/NONE.MDB";
    // Each test gets a new fixture object, so t starts out empty and row counts can be exact.
    MdbDataSourceTest() {
        db.Sql("CREATE TABLE t (A TEXT);");
        UseDataSource(AccessDatabase::kDataSource);
    }
    // A name longer than the field is cut to fit and still ends in a zero byte.
    void UseDataSource(const std::string &name) { std::snprintf(mdb.dsn, sizeof mdb.dsn, "%s", name.c_str()); }
    void UseLogin(const char *uid, const char *pwd) {
        std::snprintf(mdb.uid, sizeof mdb.uid, "%s", uid);
        std::snprintf(mdb.pwd, sizeof mdb.pwd, "%s", pwd);
    }
    bool OpenUpload() { return rukht::MdbOpenUpload(missingPath.c_str(), nullptr, &mdb, message); }
};

TEST_F(MdbDataSourceTest, ConnectionNamesTheDataSourceAndTheLoginButNoFile) {
    struct Case {
        const char *uid, *pwd, *expected;
    };
    // The user name goes plainly unless it holds a brace (psqlODBC keeps a braced one's
    // braces); the password always in braces (psqlODBC decodes '+' and "%41" in a plain one).
    const Case cases[] = {
        {"", "", "DSN=RukhtStock;"},
        {"sa", "", "DSN=RukhtStock;Uid=sa;"},
        {"sa", "p}w{=x+%41", "DSN=RukhtStock;Uid=sa;Pwd={p}}w{=x+%41};"},
        {"a{b}", "", "DSN=RukhtStock;Uid={a{b}}};"},
        {"", "pw", "DSN=RukhtStock;Pwd={pw};"},
    };
    // In the fourth case a{b} becomes {a{b}}}: the first two closing braces stand for the one in
    // the name, and the third ends the value.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        UseLogin(c.uid, c.pwd);
        ASSERT_TRUE(OpenUpload()) << message;
        char record[] = "1";
        // Writing a row shows that the connection works and does not merely open. Five cases leave
        // the five rows counted below.
        ASSERT_TRUE(rukht::MdbWriteRecord(record, nullptr, &mdb, message)) << message;
        rukht::MdbClose();
        EXPECT_EQ(guard.spy().connectionString, c.expected);
    }
    // SQLite is told nothing about encodings: its queries are the table's alone.
    for (const std::string &q : guard.spy().queries) EXPECT_THAT(q, Not(HasSubstr("SET")));
    EXPECT_EQ(db.Sql("SELECT COUNT(*) FROM t;"), "5\n");

    std::vector<std::string> records;
    int32_t total = 0;
    ASSERT_TRUE(rukht::MdbOpenDownload(missingPath.c_str(), nullptr, &mdb, &total, message)) << message;
    // The total is the table's row count, read through the data source although the path names no
    // file.
    EXPECT_EQ(total, 5);
}

TEST_F(MdbDataSourceTest, NameOrValueThatCouldAddAttributesIsRefusedBeforeTheDriver) {
    struct Case {
        const char *dsn, *uid, *pwd, *message;
    };
    // A fault in the data source name has its own text, even when the character is a semicolon, as
    // in the first case.
    const char *badName =
        "データベース接続に失敗しました\r\n"
        "データソース名に使用できない文字が含まれています";
    const char *semicolon =
        "データベース接続に失敗しました\r\n"
        "ファイル名、ユーザー名、パスワードに「;」は使用できません";
    const Case cases[] = {
        {"RukhtStock;Database=/tmp/x.db", "", "", badName},
        {"{RukhtStock}", "", "", badName},
        {"Rukht=Stock", "", "", badName},
        {"Rukht[1]", "", "", badName},
        {"Rukht\\Stock", "", "", badName},
        {"RukhtStock", "x;Database=/tmp/x.db", "", semicolon},
        {"RukhtStock", "", "x;LoadExt=/tmp/x.so", semicolon},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dsn);
        UseDataSource(c.dsn);
        UseLogin(c.uid, c.pwd);
        guard.spy().connectionString.clear();
        EXPECT_FALSE(OpenUpload());
        EXPECT_STREQ(message, c.message);
        int32_t total = 4;
        EXPECT_FALSE(rukht::MdbOpenDownload(missingPath.c_str(), nullptr, &mdb, &total, message));
        EXPECT_STREQ(message, c.message);
        EXPECT_EQ(total, 0);
        EXPECT_EQ(guard.spy().connectionString, "");
        rukht::MdbClose();
        EXPECT_EQ(guard.spy().handlesHeld, 0);
    }
    // The second byte of a double-byte character is no '\\' ("表" is 0x95 0x5C): the name
    // reaches the driver manager, which knows no such data source.
    UseDataSource("在庫表");
    // The last case left a password with a semicolon, which would be refused before the name got
    // as far as the driver manager.
    UseLogin("", "");
    EXPECT_FALSE(OpenUpload());
    EXPECT_EQ(guard.spy().connectionString, "DSN=在庫表;");
    // IM002 is ODBC's state for a data source name that is not found, so the name did pass the
    // store's own check.
    EXPECT_THAT(message, StartsWith("データベース接続に失敗しました\r\nIM002 "));
}

TEST_F(MdbDataSourceTest, CheckingATargetConnectsDescribesAndReleasesEverything) {
    struct Case {
        const char *what, *dsn, *table;
        bool reached;
        const char *start;
    };
    // The database's real path is passed in every case. The unknown data source still fails, so
    // the file is no fallback for a named source; it counts when the name is empty, as in the last
    // case.
    const Case cases[] = {
        {"the data source's table", "RukhtStock", "t", true, ""},
        {"a missing table", "RukhtStock", "nosuch", false, "ステートメントの準備に失敗しました\r\n"},
        {"an unknown data source", "NoSuchSource", "t", false, "データベース接続に失敗しました\r\nIM002 "},
        {"a quote in the name", "RukhtStock", "t\"x", false, "テーブル名に使用できない文字が含まれています"},
        {"the file instead", "", "t", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UseDataSource(c.dsn);
        UseTable(c.table);
        // Emptied so that a text left by the case before cannot pass for this one's. The
        // successful cases expect an empty start, which any text would match.
        message[0] = '\0';
        EXPECT_EQ(rukht::CheckDatabaseTarget(mdb, db.path().c_str(), message), c.reached) << message;
        EXPECT_THAT(message, StartsWith(c.start));
        // No MdbClose comes before these counts: the check has to release its handles and its
        // connection itself, whether it succeeds or fails.
        EXPECT_EQ(guard.spy().handlesHeld, 0);
        EXPECT_EQ(guard.spy().connectionsOpen, 0);
    }
    // Without a data source the path counts again, and a missing file is refused with the same
    // text as in an open.
    UseDataSource("");
    EXPECT_FALSE(rukht::CheckDatabaseTarget(mdb, missingPath.c_str(), message));
    EXPECT_STREQ(message, "指定されたデータベースファイルは存在しません");
    EXPECT_EQ(db.Sql("SELECT COUNT(*) FROM t;"), "0\n");  // checking writes nothing
}

}  // namespace
}  // namespace rukht_test
