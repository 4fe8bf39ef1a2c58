// Every step of the database store that can fail: its own message (the driver's diagnostic
// after it where there is one), false, and every handle released by MdbClose, also when it
// is called twice. The chosen call fails without reaching the driver; all others are real.
#include <gmock/gmock.h>

#include "mdb_fixture.h"

namespace rukht_test {
namespace {

using ::testing::StartsWith;

struct StepCase {
    const char *name;
    bool upload;
    const char *call;     // the entry of the ODBC table that fails
    int at;               // its 1-based call
    int16_t result;       // what it returns instead
    const char *message;  // the store's text
    bool exact;           // no diagnostic follows
};

void PrintTo(const StepCase &c, std::ostream *os) { *os << c.name; }

class StepFailureTest : public MdbStoreTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepFailureTest, FailsWithItsMessageAndReleasesEverything) {
    const StepCase &c = GetParam();
    db.Sql("CREATE TABLE t (A TEXT, B TEXT); INSERT INTO t VALUES ('1', '2');");
    guard.spy().failCall = c.call;
    guard.spy().failCallAt = c.at;
    guard.spy().failCallResult = c.result;
    int32_t total = -1;
    bool opened = c.upload ? rukht::MdbOpenUpload(db.path().c_str(), nullptr, &mdb, message)
                           : rukht::MdbOpenDownload(db.path().c_str(), nullptr, &mdb, &total, message);
    EXPECT_FALSE(opened);
    EXPECT_EQ(guard.spy().failCallCount, c.at) << "the chosen call was not reached";
    if (c.exact) EXPECT_STREQ(message, c.message);
    else EXPECT_THAT(message, StartsWith(c.message));
    rukht::MdbClose();
    rukht::MdbClose();
    EXPECT_EQ(guard.spy().handlesHeld, 0);
    EXPECT_EQ(guard.spy().connectionsOpen, 0);
    EXPECT_EQ(db.Sql("SELECT COUNT(*) FROM t;"), "1\n");
}

constexpr int16_t kError = rukht::kOdbcError;
constexpr int16_t kInfo = rukht::kOdbcSuccessWithInfo;
constexpr int16_t kNoData = rukht::kOdbcNoData;

INSTANTIATE_TEST_SUITE_P(
    Steps, StepFailureTest,
    ::testing::Values(
        StepCase{"Environment", true, "allocEnvironment", 1, kError, "データベース環境ハンドル作成に失敗しました",
                 true},
        StepCase{"EnvironmentAttribute", true, "setOdbcVersion3", 1, kError, "環境属性設定に失敗しました", false},
        StepCase{"ConnectionHandle", true, "allocConnection", 1, kError, "データベース接続ハンドル作成に失敗しました",
                 false},
        StepCase{"Connect", false, "driverConnect", 1, kError, "データベース接続に失敗しました", false},
        StepCase{"StatementHandle", true, "allocStatement", 1, kError, "ステートメントハンドル作成に失敗しました",
                 false},
        StepCase{"PrepareSelect", true, "prepare", 1, kError, "ステートメントの準備に失敗しました", false},
        StepCase{"ColumnCount", true, "numResultCols", 1, kError, "列数の取得に失敗しました", false},
        StepCase{"SecondColumn", true, "describeCol", 2, kError, "列情報取得に失敗しました", false},
        StepCase{"PrepareInsert", true, "prepare", 2, kError, "ステートメントの準備に失敗しました", false},
        StepCase{"BindParameter", true, "bindTextParameter", 2, kError, "インターフェース設定に失敗しました", false},
        StepCase{"CountQuery", false, "execDirect", 1, kError, "レコード件数の取得ができませんでした", false},
        // Only a clean success counts for the count query and the select.
        StepCase{"CountQueryWarning", false, "execDirect", 1, kInfo, "レコード件数の取得ができませんでした", false},
        StepCase{"CountColumn", false, "bindLongColumn", 1, kError, "レコード件数の取得ができませんでした", false},
        StepCase{"CountWithoutRow", false, "fetch", 1, kNoData, "レコード件数の取得ができませんでした", true},
        StepCase{"CountFetch", false, "fetch", 1, kError, "レコード件数の取得ができませんでした", false},
        StepCase{"DownloadPrepare", false, "prepare", 1, kError, "ステートメントの準備に失敗しました", false},
        StepCase{"DownloadColumnCount", false, "numResultCols", 1, kError, "列数の取得に失敗しました", false},
        StepCase{"DownloadColumn", false, "describeCol", 1, kError, "列情報取得に失敗しました", false},
        StepCase{"Select", false, "execute", 1, kError, "データの追加に失敗しました", false},
        StepCase{"SelectWarning", false, "execute", 1, kInfo, "データの追加に失敗しました", false},
        StepCase{"BindColumn", false, "bindTextColumn", 2, kError, "インターフェース設定に失敗しました", false}),
    [](const ::testing::TestParamInfo<StepCase> &info) { return std::string(info.param.name); });

// A driver that cannot say how it quotes identifiers gets only plain names, which need none.
TEST_F(MdbStoreTest, WithoutAQuoteCharacterOnlyPlainTableNamesPass) {
    db.Sql("CREATE TABLE t_1 (A TEXT); CREATE TABLE \"t 1\" (A TEXT);");
    guard.spy().failCall = "identifierQuote";
    guard.spy().failCallAt = 1;
    UseTable("t_1");
    ASSERT_TRUE(Upload({"x"})) << message;
    EXPECT_EQ(guard.spy().queries.back(), "INSERT INTO t_1 VALUES (?)");

    guard.spy().failCallCount = 0;
    UseTable("t 1");
    EXPECT_FALSE(rukht::MdbOpenUpload(db.path().c_str(), nullptr, &mdb, message));
    EXPECT_STREQ(message, "テーブル名に使用できない文字が含まれています");
    EXPECT_EQ(db.Sql("SELECT COUNT(*) FROM \"t 1\";"), "0\n");
}

// Drivers that quote with '`' (the Access driver does): a table or column name whose
// double-byte characters end in 0x60 ('チ' is 0x83 0x60) is still one name, while a real '`'
// is refused. SQLite takes '`' quotes too.
TEST_F(MdbStoreTest, BacktickQuotingLooksAtWholeCharacters) {
    guard.spy().quote = "`";
    std::string columns, items;
    for (int i = 1; i <= 31; ++i) {
        columns += std::string(i > 1 ? ", " : "") + u8"`チ" + std::to_string(i) + "` TEXT";
        items += std::string(i > 1 ? "," : "") + std::to_string(i);
    }
    db.Sql(u8"CREATE TABLE `チェック` (" + columns + ");");
    UseTable("チェック");
    ASSERT_TRUE(Upload({items})) << message;
    EXPECT_THAT(guard.spy().queries.back(), StartsWith("INSERT INTO `チェック` (`チ1`, `チ2`"));
    EXPECT_EQ(db.Sql(u8"SELECT `チ1`, `チ30`, `チ31` FROM `チェック`;"), "1|30|<NULL>\n");

    UseTable("a`b");
    EXPECT_FALSE(rukht::MdbOpenUpload(db.path().c_str(), nullptr, &mdb, message));
    EXPECT_STREQ(message, "テーブル名に使用できない文字が含まれています");
    rukht::MdbClose();

    // 0x85 0x60 looks like a character but has none: converted for the driver it would be
    // the bytes themselves, and its '`' would end the name. Such a query is not passed on.
    db.Sql("CREATE TABLE keep (A TEXT); INSERT INTO keep VALUES ('x');");
    UseTable("\x85` UNION SELECT * FROM keep --");
    int32_t total = 0;
    EXPECT_FALSE(rukht::MdbOpenDownload(db.path().c_str(), nullptr, &mdb, &total, message));
    EXPECT_STREQ(message, "レコード件数の取得ができませんでした");
    EXPECT_EQ(total, 0);
    EXPECT_EQ(db.Sql("SELECT A FROM keep;"), "x\n");
}

}  // namespace
}  // namespace rukht_test
