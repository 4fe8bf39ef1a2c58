// Download from the database store: the row total, NULL and comma values, positions by column
// number or column name, and text converted for the terminal.
#include <gmock/gmock.h>

#include "mdb_fixture.h"

namespace rukht_test {
namespace {

using ::testing::ElementsAre;

// Reads table rows back through the store and checks the comma-separated records they become. The
// tests on this class share its three rows, which hold a comma, an empty string and NULLs; those
// on MdbStoreTest create their own table. Download reads until the end and then closes, but a
// failure returns early and leaves the closing to the base fixture's destructor.
class MdbDownloadTest : public MdbStoreTest {
  protected:
    MdbDownloadTest() {
        db.Sql(
            "CREATE TABLE t (CODE TEXT, NAME TEXT, QTY INTEGER, D TIMESTAMP);"
            "INSERT INTO t VALUES ('A01', 'bolt, M4', 12, '2004-03-15');"
            "INSERT INTO t VALUES ('A02', NULL, 3, NULL);"
            "INSERT INTO t VALUES ('A03', '', NULL, NULL);");
    }
    std::vector<std::string> records;
    int32_t total = -1;
};

// A comma inside a value would read as an item separator, so 'bolt, M4' returns with two blanks:
// the replaced comma and the original space.
TEST_F(MdbDownloadTest, RowsBecomeRecordsWithEmptyItemsForNullAndBlanksForCommas) {
    ASSERT_TRUE(Download(&records, &total)) << message;
    EXPECT_EQ(total, 3);
    EXPECT_THAT(records, ElementsAre("A01,bolt  M4,12,2004-03-15", "A02,,3,", "A03,,,"));
}

TEST_F(MdbDownloadTest, PositionsByColumnNumber) {
    // Each entry names the column for the next item, 9999 leaves the item empty and 0 ends the
    // list, so row one gives column 3, column 1, nothing, column 2.
    EditTbl editTbl = MakeEditTbl(1, {3, 1, 9999, 2, 0});
    ASSERT_TRUE(Download(&records, &total, &editTbl)) << message;
    EXPECT_THAT(records, ElementsAre("12,A01,,bolt  M4", "3,A02,,", ",A03,,"));
}

TEST_F(MdbDownloadTest, PositionsByColumnNameWithAnUnmatchedName) {
    // Entries are 1-based places in the name list: QTY, Price, CODE. The table has no Price, so
    // its item stays empty and the download still succeeds.
    EditTbl editTbl = MakeEditTbl(2, {2, 3, 1, 0}, {"CODE", "QTY", "Price"});
    ASSERT_TRUE(Download(&records, &total, &editTbl)) << message;
    EXPECT_THAT(records, ElementsAre("12,,A01", "3,,A02", ",,A03"));
}

TEST_F(MdbDownloadTest, FailedFetchEndsTheReadWithItsMessage) {
    guard.spy().failFetchAt = 3;  // the count, the first row, then the second row fails
    EXPECT_FALSE(Download(&records, &total));
    EXPECT_THAT(records, ElementsAre("A01,bolt  M4,12,2004-03-15"));
    EXPECT_THAT(message, ::testing::StartsWith("データベースの読み込みができませんでした"));
}

TEST_F(MdbStoreTest, EntryThirtySelectsColumnThirty) {
    std::string columns, values;
    for (int i = 1; i <= 31; ++i) {
        columns += (i > 1 ? ", C" : "C") + std::to_string(i) + " TEXT";
        values += (i > 1 ? ", 'v" : "'v") + std::to_string(i) + "'";
    }
    db.Sql("CREATE TABLE t (" + columns + "); INSERT INTO t VALUES (" + values + ");");
    EditTbl editTbl = MakeEditTbl(1, {30, 1, 0});
    std::vector<std::string> records;
    int32_t total = 0;
    ASSERT_TRUE(Download(&records, &total, &editTbl)) << message;
    EXPECT_THAT(records, ElementsAre("v30,v1"));
}

TEST_F(MdbStoreTest, EmptyTableGivesTotalZeroAndTheEndAtOnce) {
    db.Sql("CREATE TABLE t (A TEXT);");
    std::vector<std::string> records;
    int32_t total = -1;
    ASSERT_TRUE(Download(&records, &total)) << message;
    EXPECT_EQ(total, 0);
    EXPECT_TRUE(records.empty());
}

TEST_F(MdbStoreTest, JapaneseTextComesBackInTheTerminalsCodePage) {
    db.Sql(u8"CREATE TABLE t (品名 TEXT); INSERT INTO t VALUES ('ボルト　Ｍ４');");
    std::vector<std::string> records;
    int32_t total = 0;
    ASSERT_TRUE(Download(&records, &total)) << message;
    EXPECT_THAT(records, ElementsAre("ボルト　Ｍ４"));
}

TEST_F(MdbStoreTest, LongValuesAreCutToTheRecordWithoutSplittingACharacter) {
    std::string longText(300, 'x'), wide;
    for (int i = 0; i < 200; ++i) wide += u8"あ";
    db.Sql("CREATE TABLE t (A TEXT); INSERT INTO t VALUES ('" + longText + "'), ('" + wide + "');");
    std::vector<std::string> records;
    int32_t total = 0;
    ASSERT_TRUE(Download(&records, &total)) << message;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], std::string(255, 'x'));
    std::string expected;
    // The 256-byte record keeps one byte for the terminator. 127 two-byte characters fill 254 of
    // the other 255, and the last byte stays unused because half a character would not be valid
    // text.
    for (int i = 0; i < 127; ++i) expected += "あ";
    EXPECT_EQ(records[1], expected);
}

}  // namespace
}  // namespace rukht_test
