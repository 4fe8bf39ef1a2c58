// Uploads into workbooks through the store, checked with xlrd: where records, titles and
// sheets go, what is written as text or number, what stays untouched, and every failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "book_files.h"
#include "transfer_runs.h"

namespace rukht_test {
namespace {

using Texts = std::vector<std::string>;

Texts LastLines(const Texts &lines, size_t count) {
    // The count is capped at the number of lines, so asking for two of a one-line list gives that
    // one line instead of an iterator before the start.
    return Texts(lines.end() - std::min(count, lines.size()), lines.end());
}

class WorkbookUpload : public ::testing::Test {
  protected:
    // Some tests put a faulty library in place; teardown runs even after a failed ASSERT has left
    // the test body, so the next test starts with the real one.
    void TearDown() override { UseRealLibrary(); }
    TempFolder folder;
};

TEST_F(WorkbookUpload, NewBookGetsTitleRowInOutputOrderAndRecordsFromStartRow) {
    // Each number names the record's item for one column: column 0 takes item 3, column 1 item 1,
    // column 3 item 2, while 9999 matches no item and leaves column 2 empty. So "A01,5,ねじ" becomes
    // ねじ, A01, nothing, 5.
    EditTbl table = MakeEditTbl(2, {"品番", "数量", "品名"}, {3, 1, 9999, 2});
    XlsSet xls = MakeXlsSet(1, 1, 1, /*titlerow*/ 1, /*startrow*/ 2);
    // No file name: the workbook is named after the terminal's announcement.
    UploadRun run = UploadOverLine(folder.File(""), {"A01,5,ねじ", "B02,7,座金"}, &table, xls);
    std::string path = folder.File("STOCK.XLS");
    ASSERT_EQ(run.result, 0) << run.message;
    EXPECT_EQ(run.written, 2);
    EXPECT_EQ(LastLines(run.hostLines, 1), Texts{"ACK"});

    BookDump book = ReadBook(path);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.biffVersion, 80);
    // A new workbook starts with ten sheets however few are used; the division tests build on that
    // number.
    EXPECT_EQ(book.sheets.size(), 10u);
    EXPECT_EQ(book.Row(0, 0, 4), (Texts{"品名", "品番", "", "数量"}));
    EXPECT_EQ(book.Row(0, 1, 4), (Texts{"ねじ", "A01", "", "5"}));
    EXPECT_EQ(book.Row(0, 2, 4), (Texts{"座金", "B02", "", "7"}));
    EXPECT_EQ(book.CellCount(0), 9);

    // LibreOffice reads the same texts and numbers (its CSV converted back to code page 932).
    EXPECT_EQ(ConvertWithLibreOffice(path, folder.path()),
              "品名,品番,,数量\n"
              "ねじ,A01,,5\n"
              "座金,B02,,7\n");
}

TEST_F(WorkbookUpload, VersionTwoWritesAnExcel95Workbook) {
    XlsSet xls = MakeXlsSet(2, 2, 1, 0, 1);
    xls.xls_type = 2;
    std::string path = folder.File("old.xls");

    UploadRun run = UploadOverLine(path, {"倉庫,ねじ,12", "棚,座金,0034"}, nullptr, xls);
    ASSERT_EQ(run.result, 0) << run.message;
    BookDump book = ReadBook(path);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.biffVersion, 50);
    EXPECT_EQ(book.sheets.size(), 10u);
    // The first keys rename sheets of the new workbook instead of adding more, so the count above
    // stays ten.
    EXPECT_EQ(book.sheets[0], "倉庫");
    EXPECT_EQ(book.sheets[1], "棚");
    EXPECT_EQ(book.Row(0, 0, 3), (Texts{"倉庫", "ねじ", "12"}));
    EXPECT_EQ(book.At(1, 0, 2).value, "0034");
}

TEST_F(WorkbookUpload, LeadingZeroStaysTextNumbersBecomeNumbersEmptyFieldsTouchNothing) {
    std::string path = folder.File("existing.xls");
    // S starts a sheet; C gives row, column, kind (t text, n number), value and, if wanted, a
    // style. Rows and columns count from 0 here.
    MakeBook(path, {"S\tData", "C\t0\t0\tt\tkeep-title", "C\t1\t0\tt\told", "C\t1\t1\tt\told", "C\t1\t2\tt\told",
                    "C\t1\t3\tt\told", "C\t1\t4\tn\t42.5\tb|0.00", "S\tOther", "C\t3\t3\tt\tuntouched"});
    // The start row counts from 1, so the record lands in row index 1, on top of the "old" cells.
    XlsSet xls = MakeXlsSet(1, 1, 1, 0, 2);

    UploadRun run = UploadOverLine(path, {"0123,123,,1.5"}, nullptr, xls);
    ASSERT_TRUE(run.opened()) << run.message;
    ASSERT_EQ(run.written, 1);

    BookDump book = ReadBook(path);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.sheets, (Texts{"Data", "Other"}));
    EXPECT_EQ(book.At(0, 1, 0).kind, 't');
    EXPECT_EQ(book.At(0, 1, 0).value, "0123");
    EXPECT_EQ(book.At(0, 1, 1).kind, 'n');
    EXPECT_EQ(book.At(0, 1, 1).value, "123");
    EXPECT_EQ(book.At(0, 1, 2).value, "old");  // empty field
    EXPECT_EQ(book.At(0, 1, 3).value, "1.5");
    // Columns beyond the record's four fields, other rows and sheets keep content and format.
    EXPECT_EQ(book.At(0, 1, 4).value, "42.5");
    EXPECT_EQ(book.At(0, 1, 4).style, "b|0.00");
    EXPECT_EQ(book.At(0, 0, 0).value, "keep-title");
    EXPECT_EQ(book.At(1, 3, 3).value, "untouched");
}

TEST_F(WorkbookUpload, DivisionBySheetNumber) {
    struct Case {
        const char *value;
        size_t sheets;  // sheets of the workbook afterwards, 0 when nothing is written
        int sheet;      // where the record went
        std::string message;
    };
    // Sheet numbers count from 1: "3" is index 2 among the ten sheets at hand, "12" makes the book
    // grow to twelve, and 30 is the last number accepted. Text that is no number is refused like
    // 0.
    const Case cases[] = {
        {"3", 10, 2, ""},
        {"12", 12, 11, ""},
        {"30", 30, 29, ""},
        {"31", 0, 0, "シート番号（31）が制限値を超えるため、シートが作成できません"},
        {"0", 0, 0, "シート番号が０以下のため、シートが作成できません"},
        {"-2", 0, 0, "シート番号が０以下のため、シートが作成できません"},
        {"abc", 0, 0, "シート番号が０以下のため、シートが作成できません"},
    };
    XlsSet xls = MakeXlsSet(2, 1, /*shselectitem*/ 2, 0, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // Each value gets its own file; a shared one would carry the sheets added by one case into
        // the next, and the counts would no longer start from ten.
        std::string path = folder.File(std::string("n") + c.value + ".xls");
        UploadRun run = UploadOverLine(path, {std::string("x,") + c.value}, nullptr, xls);
        ASSERT_TRUE(run.opened()) << run.message;
        EXPECT_EQ(run.message, c.message);
        if (c.sheets == 0) {
            EXPECT_EQ(run.written, 0);
            continue;
        }
        BookDump book = ReadBook(path);
        EXPECT_EQ(book.sheets.size(), c.sheets);
        EXPECT_EQ(book.At(c.sheet, 0, 0).value, "x");
        EXPECT_EQ(book.At(c.sheet, 0, 1).value, c.value);
    }
}

TEST_F(WorkbookUpload, DivisionBySheetNameNamesSheetsInOrderOfFirstUseUpToThirty) {
    std::vector<std::string> records;
    // One key more than the limit of thirty sheets, so that K31 is the record refused.
    for (int k = 1; k <= 31; ++k) records.push_back("K" + std::to_string(k) + ",v" + std::to_string(k));
    records.insert(records.begin() + 2, "K1,again");  // a known name goes to its sheet
    // Sheets added beyond the first ten take the same map: the value first, then the key.
    EditTbl table = MakeEditTbl(2, {"key", "value"}, {2, 1});
    XlsSet xls = MakeXlsSet(2, 2, 1, 1, 2);
    std::string path = folder.File("names.xls");

    UploadRun run = UploadOverLine(path, records, &table, xls);
    ASSERT_TRUE(run.opened()) << run.message;
    // 32 records were sent: thirty first uses and "again" are written, K31 is not.
    EXPECT_EQ(run.written, 31);
    EXPECT_EQ(run.message, "シート数が制限値を超えるため、新シートは作成できません");

    BookDump book = ReadBook(path);
    ASSERT_TRUE(book.read);
    ASSERT_EQ(book.sheets.size(), 30u);
    for (int k = 1; k <= 30; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(book.sheets[k - 1], "K" + std::to_string(k));
        EXPECT_EQ(book.Row(k - 1, 0, 2), (Texts{"value", "key"}));
        EXPECT_EQ(book.Row(k - 1, 1, 2), (Texts{"v" + std::to_string(k), "K" + std::to_string(k)}));
    }
    // The sheet keeps its own next row: K1's first record took index 1, so "again" follows at
    // index 2 although K2 came between.
    EXPECT_EQ(book.At(0, 2, 0).value, "again");
}

TEST_F(WorkbookUpload, ExistingSheetsKeepTheirTitlesNewSheetGetsOne) {
    std::string path = folder.File("ab.xls");
    MakeBook(path, {"S\tA", "C\t0\t0\tt\tcode", "C\t0\t1\tt\tqty", "S\tB", "C\t0\t0\tt\tqty", "C\t0\t1\tt\tnote",
                    "C\t0\t2\tt\tcode", "C\t5\t5\tt\tkeep"});
    // Item 4 has no name: it matches no column, not even an untitled one.
    EditTbl table = MakeEditTbl(2, {"sheet", "code", "qty"}, {1, 2, 3, 4});
    XlsSet xls = MakeXlsSet(2, 2, 1, 1, 2);

    // C's record comes between the two for B, so the upload has to return to a sheet it has left.
    UploadRun run = UploadOverLine(path, {"B,b1,10,x", "C,c1,20,y", "B,b2,30,z"}, &table, xls);
    ASSERT_TRUE(run.opened()) << run.message;
    EXPECT_EQ(run.written, 3) << run.message;

    BookDump book = ReadBook(path);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.sheets, (Texts{"A", "B", "C"}));
    EXPECT_EQ(book.CellCount(0), 2);  // sheet A untouched
    // B: its own title row decides the columns; "note" has no item and stays empty.
    EXPECT_EQ(book.Row(1, 0, 3), (Texts{"qty", "note", "code"}));
    // Items go by title: qty (10) to column 0, code (b1) to column 2. The key has no column titled
    // "sheet" here and is not written, nor is "x", whose item has no title.
    EXPECT_EQ(book.Row(1, 1, 4), (Texts{"10", "", "b1", ""}));
    EXPECT_EQ(book.Row(1, 2, 4), (Texts{"30", "", "b2", ""}));
    EXPECT_EQ(book.At(1, 5, 5).value, "keep");
    // C: added, named, titled with items 1, 2, 3 and filled in item order.
    EXPECT_EQ(book.Row(2, 0, 3), (Texts{"sheet", "code", "qty"}));
    // Here "y" does appear, unlike "x" in B: a sheet the upload adds follows the item list, and
    // item 4 is its fourth column.
    EXPECT_EQ(book.Row(2, 1, 4), (Texts{"C", "c1", "20", "y"}));
}

// Excel takes two sheet names that differ only in case for one: a key of another case goes to
// the sheet of that name, the book's or one the upload made.
TEST_F(WorkbookUpload, ASheetNameOfAnotherCaseIsThatSheet) {
    std::string path = folder.File("case.xls");
    MakeBook(path, {"S\tStock", "C\t0\t0\tt\tcode"});
    XlsSet xls = MakeXlsSet(2, 2, 1, 0, 2);

    // The last three keys are full-width letters, so ignoring case has to work on double-byte
    // characters as well as on ASCII.
    UploadRun run = UploadOverLine(path, {"stock,s1", "STOCK,s2", "ｎｅｗ,n1", "ＮＥＷ,n2", "Ｎｅｗ,n3"}, nullptr, xls);
    ASSERT_TRUE(run.opened()) << run.message;
    EXPECT_EQ(run.result, 0) << run.message;
    EXPECT_EQ(run.written, 5) << run.message;

    BookDump book = ReadBook(path);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.sheets, (Texts{"Stock", "ｎｅｗ"}));
    // Only the choice of sheet ignores case; the key is written to its cell as the record spelled
    // it.
    EXPECT_EQ(book.Row(0, 1, 2), (Texts{"stock", "s1"}));
    EXPECT_EQ(book.Row(0, 2, 2), (Texts{"STOCK", "s2"}));
    EXPECT_EQ(book.Row(1, 3, 2), (Texts{"Ｎｅｗ", "n3"}));
}

TEST_F(WorkbookUpload, KeyIsCutToThirtyOneBytes) {
    // 31 is Excel's limit for the length of a sheet name. Both keys share these bytes and differ
    // only after them.
    std::string longKey(31, 'S');
    XlsSet xls = MakeXlsSet(2, 2, 2, 0, 1);
    std::string path = folder.File("long.xls");

    UploadRun run = UploadOverLine(path, {"1," + longKey + "first", "2," + longKey + "second"}, nullptr, xls);
    ASSERT_TRUE(run.opened()) << run.message;
    EXPECT_EQ(run.written, 2) << run.message;

    BookDump book = ReadBook(path);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.sheets[0], longKey);
    EXPECT_EQ(book.At(0, 0, 0).value, "1");
    EXPECT_EQ(book.At(0, 1, 0).value, "2");  // same sheet: the keys agree in 31 bytes
}

TEST_F(WorkbookUpload, DoubleByteCharacterIsNotCutInHalf) {
    // 15 two-byte characters and one more: byte 31 is the first half of the sixteenth.
    std::string key;
    // The count relies on two bytes a character, as in code page 932: 16 characters make 32 bytes.
    for (int k = 0; k < 16; ++k) key += "あ";
    XlsSet xls = MakeXlsSet(2, 2, 1, 0, 1);
    std::string path = folder.File("kana.xls");

    UploadRun run = UploadOverLine(path, {key}, nullptr, xls);
    ASSERT_TRUE(run.opened()) << run.message;
    EXPECT_EQ(run.written, 1) << run.message;
    BookDump book = ReadBook(path);
    // The cut falls back to byte 30, fifteen whole characters; 31 bytes would end the name in a
    // lone lead byte.
    EXPECT_EQ(book.sheets[0], key.substr(0, 30));
}

TEST_F(WorkbookUpload, MissingSheetFieldSelectsNoSheet) {
    struct Case {
        int shselect;
        int item;
        const char *record;
        const char *message;
    };
    // In turn: an item past the end of the record, an empty field, a missing sheet number, which
    // is treated like 0, and item 31. The last is refused though the record has 31 fields, since
    // usable items stop short of 31.
    const Case cases[] = {
        {2, 3, "a,b", "シート名が空のため、シートが選択できませんでした"},
        {2, 2, "a,", "シート名が空のため、シートが選択できませんでした"},
        {1, 5, "a,b", "シート番号が０以下のため、シートが作成できません"},
        {2, 31, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31",
         "シート名が空のため、シートが選択できませんでした"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        XlsSet xls = MakeXlsSet(2, c.shselect, c.item, 0, 1);
        UploadRun run = UploadOverLine(folder.File("empty-key.xls"), {c.record}, nullptr, xls);
        ASSERT_TRUE(run.opened()) << run.message;
        EXPECT_EQ(run.written, 0);
        EXPECT_EQ(run.message, c.message);
    }
}

TEST_F(WorkbookUpload, OutOfRangeItemNumbersAndLongRecordsStayInsideTheRecord) {
    // Only columns 0 and 5 name usable items. 31 is left out like 9999 although the record has 40
    // fields; -3 and 32767 would reach outside the record if used as an index.
    EditTbl table = MakeEditTbl(1, {}, {2, -3, 31, 9999, 32767, 1});
    XlsSet xls = MakeXlsSet(1, 1, 1, 0, 1);
    std::string record;
    for (int k = 1; k <= 40; ++k) record += (k > 1 ? "," : "") + std::to_string(k);
    std::string path = folder.File("range.xls");

    UploadRun run = UploadOverLine(path, {record}, &table, xls);
    ASSERT_TRUE(run.opened()) << run.message;
    EXPECT_EQ(run.written, 1) << run.message;
    BookDump book = ReadBook(path);
    EXPECT_EQ(book.Row(0, 0, 6), (Texts{"2", "", "", "", "", "1"}));
    EXPECT_EQ(book.CellCount(0), 2);
}

TEST_F(WorkbookUpload, TemplateGivesLayoutAndStaysAsItIs) {
    std::string templatePath = folder.File("form.xls");
    // The titles stand in the opposite order to the table's, which shows that the template's row
    // decides the columns. The footer lies below the rows written.
    MakeBook(templatePath, {"S\tForm", "C\t0\t0\tt\tqty\tb|", "C\t0\t1\tt\tcode\tb|", "C\t9\t0\tt\tfooter"});
    EditTbl table = MakeEditTbl(2, {"code", "qty"}, {1, 2});
    XlsSet xls = MakeXlsSet(1, 1, 1, 1, 2);
    std::snprintf(xls.tmplatename, sizeof xls.tmplatename, "form.xls");
    std::string path = folder.File("out.xls");

    UploadRun run = UploadOverLine(path, {"c1,5"}, &table, xls);
    ASSERT_TRUE(run.opened()) << run.message;
    EXPECT_EQ(run.written, 1);

    BookDump book = ReadBook(path);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.sheets, (Texts{"Form"}));
    // The template's cell style came along. MakeBook was given no number format, which reads back
    // as General.
    EXPECT_EQ(book.At(0, 0, 0).style, "b|General");
    EXPECT_EQ(book.Row(0, 1, 2), (Texts{"5", "c1"}));
    EXPECT_EQ(book.At(0, 9, 0).value, "footer");
    // The upload fills a copy: the template still has its two titles and the footer, without the
    // record's cells.
    EXPECT_EQ(ReadBook(templatePath).CellCount(0), 3);
}

TEST_F(WorkbookUpload, OpenFailures) {
    // This file serves twice: as an existing workbook to upload into and as a template, each with
    // its own message.
    std::string garbage = folder.File("garbage.xls");
    FILE *file = fopen(garbage.c_str(), "wb");
    fputs("this is no workbook\r\n", file);
    fclose(file);
    // A folder with a workbook's name exists but is no file; it has to be reported like a missing
    // template.
    std::filesystem::create_directory(folder.File("dir.xls"));

    XlsSet absent = MakeXlsSet();
    std::snprintf(absent.tmplatename, sizeof absent.tmplatename, "missing.xls");
    XlsSet folderTemplate = MakeXlsSet();
    std::snprintf(folderTemplate.tmplatename, sizeof folderTemplate.tmplatename, "dir.xls");
    XlsSet badTemplate = MakeXlsSet();
    std::snprintf(badTemplate.tmplatename, sizeof badTemplate.tmplatename, "garbage.xls");

    struct Case {
        std::string path;
        XlsSet xls;
        const char *message;
    };
    // Every case ends with the same result code, so the message is what tells the causes apart.
    // The last path lies in a folder that does not exist.
    const Case cases[] = {
        {folder.File("a.xls"), absent, "テンプレートがありません"},
        {folder.File("b.xls"), folderTemplate, "テンプレートがありません"},
        {folder.File("c.xls"), badTemplate, "テンプレートが読めません"},
        {garbage, MakeXlsSet(), "ファイルが読めません"},
        {folder.File("no/such/folder.xls"), MakeXlsSet(), "ファイルが作成できません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        UploadRun run = UploadOverLine(c.path, {"1,2"}, nullptr, c.xls);
        EXPECT_EQ(run.result, HTE_FILE);
        EXPECT_EQ(run.message, c.message);
        // The name was acknowledged before the store was opened; then the terminal is told.
        EXPECT_EQ(LastLines(run.hostLines, 2), (Texts{"ACK", "CAN"}));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("a.xls")));
}

TEST_F(WorkbookUpload, WriteFailingHalfwayKeepsEarlierRowsAndAReadableBook) {
    UseFaultyLibrary("XlsPutValue", 5);  // two fields a record: the third record fails
    std::string path = folder.File("half.xls");
    XlsSet xls = MakeXlsSet(1, 1, 1, 0, 1);

    // Calls 1 to 4 store the first two records and call 5 is the "5" of the third; nothing of
    // "7,8" is written either.
    UploadRun run = UploadOverLine(path, {"1,2", "3,4", "5,6", "7,8"}, nullptr, xls);
    EXPECT_EQ(run.result, HTE_WRITE);
    EXPECT_EQ(run.written, 2);
    EXPECT_EQ(run.message, "データの書き込みに失敗しました");
    EXPECT_EQ(LastLines(run.hostLines, 1), Texts{"CAN"});

    // The book is still saved after the failure, so the two records counted as written are really
    // in the file.
    BookDump book = ReadBook(path);
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.Row(0, 0, 2), (Texts{"1", "2"}));
    EXPECT_EQ(book.Row(0, 1, 2), (Texts{"3", "4"}));
    EXPECT_EQ(book.CellCount(0), 4);
}

TEST_F(WorkbookUpload, WorkbookThatCannotBeSavedEndsTheUploadWithWriteError) {
    // The workbook is saved when it is closed, so this failure shows only after the last record.
    UseFaultyLibrary("XlsCloseBook", 1);
    XlsSet xls = MakeXlsSet(1, 1, 1, 0, 1);

    UploadRun run = UploadOverLine(folder.File("unsaved.xls"), {"1,2", "3,4"}, nullptr, xls);
    EXPECT_EQ(run.result, HTE_WRITE);
    // The count tells what was put into the book, not what reached the disk; a caller has to look
    // at the result as well.
    EXPECT_EQ(run.written, 2);
    EXPECT_EQ(run.message, "ファイルの保存に失敗しました");
    EXPECT_EQ(LastLines(run.hostLines, 1), Texts{"CAN"});  // the terminal keeps its records
}

TEST_F(WorkbookUpload, LibraryFailuresWhileWriting) {
    EditTbl titled = MakeEditTbl(2, {"code", "qty"}, {1, 2});
    struct Case {
        const char *entry;
        long nth;
        XlsSet xls;
        const EditTbl *table;
        const char *message;
    };
    const Case cases[] = {
        {"XlsMove", 1, MakeXlsSet(), nullptr, "セルが選択できませんでした"},
        {"XlsAddSheet", 1, MakeXlsSet(2, 1, 1, 0, 1), nullptr, "シートが追加できませんでした"},
        {"XlsPutSheetName", 1, MakeXlsSet(2, 2, 1, 0, 1), nullptr, "シート名が設定できませんでした"},
        // The open makes sheet 0 current (the first call); choosing the record's sheet fails.
        {"XlsSheetNo", 2, MakeXlsSet(2, 1, 1, 0, 1), nullptr, "シートが選択できませんでした"},
        // The title row of the sheet's first use.
        {"XlsMove", 1, MakeXlsSet(1, 1, 1, 1, 2), &titled, "セルが選択できませんでした"},
        {"XlsPutStr", 1, MakeXlsSet(1, 1, 1, 1, 2), &titled, "データの書き込みに失敗しました"},
        // A field beginning with "0" is written as text.
        {"XlsPutStr", 1, MakeXlsSet(), nullptr, "データの書き込みに失敗しました"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.table ? " with title row" : ""));
        UseFaultyLibrary(c.entry, c.nth);
        // One record serves every case: as a sheet number, 20 lies past the ten sheets and forces
        // an added one; as a name it renames a sheet; and "0x" begins with a zero, so it is
        // written as text.
        UploadRun run = UploadOverLine(folder.File("write-failure.xls"), {"20,0x"}, c.table, c.xls);
        EXPECT_EQ(run.result, HTE_WRITE);
        EXPECT_EQ(run.written, 0);
        EXPECT_EQ(run.message, c.message);
        EXPECT_EQ(LastLines(run.hostLines, 1), Texts{"CAN"});
        // A book left here would be opened by the next case as an existing one, while the call
        // counts above are meant for a new one.
        std::filesystem::remove(folder.File("write-failure.xls"));
    }
}

TEST_F(WorkbookUpload, LibraryFailuresWhileOpening) {
    std::string existing = folder.File("existing.xls");
    MakeBook(existing, {"S\tData", "C\t0\t0\tt\tkeep"});
    struct Case {
        const char *entry;
        std::string path;
        const char *message;
    };
    // Opening and reading fail on the existing book; the sheet choice fails on a new one, whose
    // first XlsSheetNo call belongs to the open.
    const Case cases[] = {
        {"XlsOpenBook", existing, "ファイルがオープンできません"},
        {"XlsSheetNo", folder.File("new.xls"), "シートが選択できません"},
        {"XlsReadBook", existing, "ファイルが読めません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        UseFaultyLibrary(c.entry, 1);
        UploadRun run = UploadOverLine(c.path, {"1,2"}, nullptr, MakeXlsSet());
        EXPECT_EQ(run.result, HTE_FILE);
        EXPECT_EQ(run.message, c.message);
        EXPECT_EQ(LastLines(run.hostLines, 2), (Texts{"ACK", "CAN"}));
    }
    UseRealLibrary();
    BookDump book = ReadBook(existing);  // the workbook that could not be opened is as it was
    ASSERT_TRUE(book.read);
    EXPECT_EQ(book.sheets, Texts{"Data"});
    EXPECT_EQ(book.CellCount(0), 1);
}

}  // namespace
}  // namespace rukht_test
