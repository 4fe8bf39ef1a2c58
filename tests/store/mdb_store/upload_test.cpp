// Upload into the database store: items into columns by position and by name, dates, NULL
// for missing items, the first 30 columns, and a failing insert keeping the rows before it.
#include <gmock/gmock.h>

#include "mdb_fixture.h"
#include "store/mdb_state.h"

namespace rukht_test {
namespace {

using ::testing::StartsWith;

// Uploads comma-separated records and checks the stored rows with a direct query. The mapping
// cases run through one parameterised body: create the table, upload with or without an EditTbl,
// compare the whole table as text. The other tests cover date conversion, the column limit and
// inserts that fail, either through the spy or by a real constraint. Upload stops at the first
// failed record without closing, so those tests close the store themselves or leave it to the
// fixture's destructor.
struct MappingCase {
    const char *name;
    const char *columns;  // CREATE TABLE column list
    bool withEditTbl;
    // With 1, the place in order is the column and the value is the item: {3, 1, 0} on "x,y,z"
    // stores z in column 1 and x in column 2. With 2, itemNames choose the columns, so "A01,12"
    // with CODE and QTY lands correctly in a table that starts with QTY.
    int nametype;
    // 0 ends the list. 9999, or a number above the column count, leaves that column NULL.
    std::vector<int16_t> order;
    std::vector<std::string> itemNames;
    std::vector<std::string> records;
    const char *rows;  // SELECT * of the table afterwards
};

// GoogleTest calls this to show a failing case by its name.
void PrintTo(const MappingCase &c, std::ostream *os) { *os << c.name; }

class MappingTest : public MdbStoreTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(MappingTest, ItemsLandInTheirColumns) {
    const MappingCase &c = GetParam();
    db.Sql(std::string("CREATE TABLE t (") + c.columns + ");");
    EditTbl editTbl = MakeEditTbl(c.nametype, c.order, c.itemNames);
    ASSERT_TRUE(Upload(c.records, c.withEditTbl ? &editTbl : nullptr)) << message;
    EXPECT_EQ(db.Sql("SELECT * FROM t;"), c.rows);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, MappingTest,
    ::testing::Values(
        MappingCase{"ByPositionWithoutEditTbl", "A TEXT, B TEXT, C TEXT", false, 0, {}, {},
                    {"1,2", "1,2,3,4"}, "1|2|<NULL>\n1|2|3\n"},
        MappingCase{"EmptyItemStaysNull", "A TEXT, B TEXT, C TEXT", false, 0, {}, {},
                    {"a,,c", ",", ""}, "a|<NULL>|c\n<NULL>|<NULL>|<NULL>\n<NULL>|<NULL>|<NULL>\n"},
        MappingCase{"PositionTable", "A TEXT, B TEXT, C TEXT", true, 1, {3, 1, 0}, {},
                    {"x,y,z"}, "z|x|<NULL>\n"},
        MappingCase{"PositionBeyondColumnCount", "A TEXT, B TEXT, C TEXT", true, 1, {4, 1, 0},
                    {}, {"w,x,y,z"}, "<NULL>|w|<NULL>\n"},
        MappingCase{"PositionWithEmptyColumn", "A TEXT, B TEXT, C TEXT", true, 1,
                    {2, 9999, 1, 0}, {}, {"x,y"}, "y|<NULL>|x\n"},
        MappingCase{"ByColumnName", "QTY INTEGER, NAME TEXT, CODE TEXT", true, 2, {1, 2, 0},
                    {"CODE", "QTY"}, {"A01,12"}, "12|<NULL>|A01\n"},
        MappingCase{"NamesAreCaseSensitive", "QTY INTEGER, NAME TEXT, CODE TEXT", true, 2,
                    {1, 2, 0}, {"code", "QTY"}, {"A01,12"}, "12|<NULL>|<NULL>\n"},
        MappingCase{"LaterEntryForTheSameColumnWins", "A TEXT, B TEXT", true, 2, {1, 2, 0},
                    {"B", "B"}, {"first,second"}, "<NULL>|second\n"},
        MappingCase{"JapaneseColumnNames", u8"品番 TEXT, 数量 INTEGER", true, 2, {1, 2, 0},
                    {"数量", "品番"}, {"5,ＡＢ"}, u8"ＡＢ|5\n"}),
    [](const ::testing::TestParamInfo<MappingCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(MdbStoreTest, TimestampColumnsTakeSlashedAndTwoDigitYearDates) {
    db.Sql("CREATE TABLE t (K TEXT, D TIMESTAMP, T TEXT);");
    // The first record sends the same date to D and T, and only the timestamp column changes it.
    // Slashes become dashes and a two-digit year gains its century, so 04/03/15 is stored as
    // 2004-03-15, while 4/3/15 becomes just 4-3-15 and 20040315 stays as it is.
    ASSERT_TRUE(Upload({"1,04/03/15,04/03/15", "2,2004/03/15", "3,4/3/15", "4,20040315", "5,04-03-15 10:20:30"}))
        << message;
    // Upload has already closed the store here, so MdbClose must leave the column types readable.
    EXPECT_EQ(rukht::Mdb().columnTypes[1], rukht::kOdbcTypeTimestamp);  // the driver says 93
    EXPECT_EQ(db.Sql("SELECT * FROM t;"),
              "1|2004-03-15|04/03/15\n2|2004-03-15|<NULL>\n3|4-3-15|<NULL>\n4|20040315|<NULL>\n"
              "5|2004-03-15 10:20:30|<NULL>\n");
}

TEST_F(MdbStoreTest, OnlyTheFirstThirtyColumnsAreFilled) {
    std::string columns, items;
    for (int i = 1; i <= 32; ++i) {
        columns += (i > 1 ? ", C" : "C") + std::to_string(i) + " TEXT";
        items += (i > 1 ? "," : "") + std::to_string(i);
    }
    db.Sql("CREATE TABLE t (" + columns + ");");
    // The record has 32 items; the last two are dropped and the upload still succeeds.
    ASSERT_TRUE(Upload({items})) << message;
    EXPECT_EQ(db.Sql("SELECT C1, C29, C30, C31, C32 FROM t;"), "1|29|30|<NULL>|<NULL>\n");
}

TEST_F(MdbStoreTest, FailedInsertKeepsTheRowsBeforeIt) {
    db.Sql("CREATE TABLE t (A TEXT);");
    guard.spy().failExecuteAt = 3;
    EXPECT_FALSE(Upload({"1", "2", "3", "4"}));
    EXPECT_THAT(message, StartsWith("データの追加に失敗しました"));
    // Rows 1 and 2 must still be there after the close, so a failed insert does not undo earlier
    // ones. Record 4 is never tried.
    rukht::MdbClose();
    EXPECT_EQ(db.Sql("SELECT A FROM t;"), "1\n2\n");
}

TEST_F(MdbStoreTest, InsertWithAWarningCountsAsFailed) {
    db.Sql("CREATE TABLE t (A TEXT);");
    guard.spy().failExecuteAt = 1;
    guard.spy().failResult = rukht::kOdbcSuccessWithInfo;
    EXPECT_FALSE(Upload({"1"}));
    EXPECT_THAT(message, StartsWith("データの追加に失敗しました"));
}

TEST_F(MdbStoreTest, ConstraintViolationFailsWithTheDiagnostic) {
    db.Sql("CREATE TABLE t (A TEXT PRIMARY KEY);");
    EXPECT_FALSE(Upload({"1", "1"}));
    // The spy is not set to fail anything here: the second "1" breaks the primary key in the
    // database itself. The line break after the store's text is where the driver's diagnostic
    // begins.
    EXPECT_THAT(message, StartsWith("データの追加に失敗しました\r\n"));
    rukht::MdbClose();
    EXPECT_EQ(db.Sql("SELECT A FROM t;"), "1\n");
}

}  // namespace
}  // namespace rukht_test
