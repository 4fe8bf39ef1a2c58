// Downloads from workbooks made by xlwt, through the store: which rows count, how cells become
// the fields of a record, and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book_files.h"
#include "transfer_runs.h"

namespace rukht_test {
namespace {

using Texts = std::vector<std::string>;

// The teardown goes back to the real library even when a test stops at a fatal assertion, since
// the override would otherwise reach later tests.
class WorkbookDownload : public ::testing::Test {
  protected:
    void TearDown() override { UseRealLibrary(); }
    TempFolder folder;
};

// Row 0 holds the title and startrow 2, counted from 1, is row 1. Rows 1 to 5 have text in column
// 0 and make five records. Row 6 has text in column 1 only and ends the count, so row 7 is not
// sent either. An empty second field still gets its comma, as in "A,".
TEST_F(WorkbookDownload, RowsEndAtTheFirstEmptyCellOfTheFirstFieldsColumn) {
    std::string path = folder.File("rows.xls");
    MakeBook(path, {"S\tData", "C\t0\t0\tt\ttitle", "C\t1\t0\tt\tA", "C\t2\t0\tn\t2", "C\t3\t0\tt\tC", "C\t4\t0\tt\tD",
                    "C\t5\t0\tt\tE", "C\t5\t1\tt\tx", "C\t6\t1\tt\tnot a record", "C\t7\t0\tt\tafter the gap",
                    "S\tSecond", "C\t1\t0\tt\tother sheet"});
    XlsSet xls = MakeXlsSet(1, 1, 1, 1, 2);
    EditTbl table = MakeEditTbl(1, {}, {1, 2});

    DownloadRun run = DownloadOverLine(path, &table, xls);
    ASSERT_TRUE(run.opened()) << run.message;
    EXPECT_EQ(run.total, 5);
    EXPECT_EQ(run.records, (Texts{"A,", "2,", "C,", "D,", "E,x"}));
    EXPECT_TRUE(run.ended);
}

TEST_F(WorkbookDownload, WithoutItemTableAllThirtyColumnsAreSentAndCommasBecomeBlanks) {
    std::string path = folder.File("plain.xls");
    MakeBook(path, {"S\tData", "C\t0\t0\tt\ta,b", "C\t0\t1\tn\t1.5", "C\t0\t29\tt\tlast", "C\t0\t30\tt\tcolumn 31"});
    XlsSet xls = MakeXlsSet(1, 1, 1, 0, 1);

    DownloadRun run = DownloadOverLine(path, nullptr, xls);
    ASSERT_TRUE(run.opened()) << run.message;
    ASSERT_EQ(run.total, 1);
    // Columns 0 to 29 are sent. From column 1 (1.5) to column 29 (last) there are 28 separators,
    // and column 30 is left out. The comma inside "a,b" turns into a blank because it would
    // otherwise split the field.
    EXPECT_EQ(run.records[0], "a b,1.5" + std::string(28, ',') + "last");
}

// The order picks items, and each item's name picks the column: item 1 "code" is column 3 (K-1),
// item 30 "qty" column 0 (3), item 2 column 2 (ねじ). The number 9999 matches no item and gives an
// empty field. Column 1 has an empty title with "x" below it, so the record also shows that an
// unnamed item does not match an untitled column.
TEST_F(WorkbookDownload, NamesAreMatchedAgainstTheTitleRow) {
    std::string path = folder.File("named.xls");
    MakeBook(path, {"S\tData", "C\t0\t0\tt\tqty", "C\t0\t1\tt\t", "C\t0\t2\tt\t品名", "C\t0\t3\tt\tcode",
                    "C\t1\t0\tn\t3", "C\t1\t1\tt\tx", "C\t1\t2\tt\tねじ", "C\t1\t3\tt\tK-1"});
    std::vector<std::string> names(30);
    names[0] = "code";
    names[1] = "品名";
    names[2] = "none";
    names[29] = "qty";
    EditTbl table = MakeEditTbl(2, names, {1, 3, 30, 2, 9999, 4});
    XlsSet xls = MakeXlsSet(1, 1, 1, 1, 2);

    DownloadRun run = DownloadOverLine(path, &table, xls);
    ASSERT_TRUE(run.opened()) << run.message;
    ASSERT_EQ(run.total, 1);
    // item 3 has no column, item 4 no name: both are sent as empty fields.
    EXPECT_EQ(run.records[0], "K-1,,3,ねじ,,");
}

TEST_F(WorkbookDownload, FirstFieldWithoutColumnCountsNoRows) {
    std::string path = folder.File("nocolumn.xls");
    MakeBook(path, {"S\tData", "C\t0\t0\tt\tcode", "C\t1\t0\tt\tK-1"});
    XlsSet xls = MakeXlsSet(1, 1, 1, 1, 2);
    // Three ways to leave the first field without a column: a name not in the title row, an item
    // number out of range, and an order of zeros only. In the first two the second field does have
    // a column, yet row K-1 is not counted. The transfer itself still opens and ends with no
    // records.
    const EditTbl tables[] = {
        MakeEditTbl(2, {"missing", "code"}, {1, 2}),
        MakeEditTbl(1, {}, {9999, 1}),
        MakeEditTbl(1, {}, {}),
    };
    for (const EditTbl &table : tables) {
        DownloadRun run = DownloadOverLine(path, &table, xls);
        ASSERT_TRUE(run.opened()) << run.message;
        EXPECT_EQ(run.total, 0);
        EXPECT_TRUE(run.records.empty());
    }
}

TEST_F(WorkbookDownload, OpenFailures) {
    // This file exists but is no workbook, which must give another message than a missing file.
    std::string garbage = folder.File("garbage.xls");
    FILE *file = fopen(garbage.c_str(), "wb");
    fputs("no workbook", file);
    fclose(file);
    XlsSet xls = MakeXlsSet(1, 1, 1, 0, 1);

    DownloadRun missing = DownloadOverLine(folder.File("missing.xls"), nullptr, xls);
    EXPECT_FALSE(missing.opened());
    EXPECT_EQ(missing.message, "ファイルがありません");
    DownloadRun unreadable = DownloadOverLine(garbage, nullptr, xls);
    EXPECT_FALSE(unreadable.opened());
    EXPECT_EQ(unreadable.message, "ファイルが読めません");

    std::string path = folder.File("good.xls");
    MakeBook(path, {"S\tData", "C\t0\t0\tt\tA"});
    struct Case {
        const char *entry;
        const char *message;
    };
    const Case cases[] = {
        {"XlsSheetNo", "シートが選択できません"},
        {"XlsMove", "セルが選択できませんでした"},
        {"XlsGetStr", "データの読み込みに失敗しました"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // Failing from the first call on hits the library while the book is being opened and its
        // rows are read for the first time. Each pass also sets the call count back to 0.
        UseFaultyLibrary(c.entry, 1);
        DownloadRun run = DownloadOverLine(path, nullptr, xls);
        EXPECT_FALSE(run.opened());
        EXPECT_EQ(run.message, c.message);
    }
}

}  // namespace
}  // namespace rukht_test
