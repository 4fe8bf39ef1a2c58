// Books made by others (xlwt, LibreOffice from a formatted sheet) read by us, written into
// as a template and as an existing book, then read again by xlrd and LibreOffice: untouched
// cells, formats, widths, merged cells, names and formulas stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "xls_test_support.h"
#include "xlsbook/biff_record.h"
#include "xlsbook/book_file.h"
#include "xlsbook/xlsbook.h"

using namespace xlstest;

namespace {

// Every line of `before` but those of the touched cells ("r,c|...") is in `after`.
void ExpectUntouchedKept(const std::vector<std::string> &before, const std::vector<std::string> &after,
                         const std::vector<std::string> &touched) {
    ASSERT_GT(before.size(), 3u);
    for (const std::string &line : before) {
        bool isTouched = std::any_of(touched.begin(), touched.end(),
                                     [&](const std::string &t) { return line.rfind(t + "|", 0) == 0; });
        if (!isTouched) {
            EXPECT_NE(std::find(after.begin(), after.end(), line), after.end()) << line;
        }
    }
}

std::string LineOf(const std::vector<std::string> &lines, const std::string &prefix) {
    for (const std::string &l : lines)
        if (l.rfind(prefix, 0) == 0) return l;
    return "";
}

bool HasFormula(const std::string &path, int sheet, int row, int column) {
    xlsbook::Book book;
    xlsbook::Failure failure;
    if (!xlsbook::LoadBookFile(path.c_str(), &book, &failure)) return false;
    const xlsbook::Cell *c = xlsbook::FindCell(book.sheets[sheet], row, column);
    return c != nullptr && c->formula != xlsbook::kNoFormula;
}

// In the sheet's substream DIMENSIONS and the cells come before WINDOW2, as readers expect.
void ExpectCellsBeforeWindow(const std::string &path, int sheet) {
    xlsbook::Book book;
    xlsbook::Failure failure;
    ASSERT_TRUE(xlsbook::LoadBookFile(path.c_str(), &book, &failure));
    const std::string &tail = book.sheets.at(sheet).tail;
    ASSERT_GE(tail.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(tail[0]) | (static_cast<unsigned char>(tail[1]) << 8), xlsbook::rec::Window2);
    EXPECT_FALSE(book.sheets[sheet].rows.empty());
}

class Preservation : public ::testing::Test {
  protected:
    void TearDown() override { XlsCloseBook(0); }
    TempDir dir;
};

}  // namespace

TEST_F(Preservation, XlwtBookWrittenAsTemplateAndAgainAsExistingBook) {
    std::string tmpl = dir.Path("xlwt.xls"), out = dir.Path("out.xls");
    Probe("xlwt " + tmpl);
    ASSERT_TRUE(XlsReadBook(tmpl.c_str(), 0));
    char name[32];
    ASSERT_TRUE(XlsGetSheetName(0, name, sizeof name));
    EXPECT_EQ(std::string(name), "売上");
    ASSERT_TRUE(XlsSheetNo(0));
    EXPECT_EQ(Get(0, 0), "品名");
    EXPECT_EQ(Get(1, 1), "12");
    EXPECT_EQ(Get(1, 2), "3.25");       // General, whatever the cell's number format
    EXPECT_EQ(Get(0, 3), "2024/1/15");  // a date format shows the date
    EXPECT_EQ(Get(0, 4), "TRUE");
    EXPECT_EQ(Get(1, 5), "");  // covered by the merge
    ASSERT_TRUE(XlsCloseBook(0));
    const std::string original = ReadFileBytes(tmpl);

    ASSERT_TRUE(XlsOpenBook(out.c_str(), tmpl.c_str(), 0));
    ASSERT_TRUE(XlsSheetNo(0));
    Put(2, 1, "新しい");
    Put(3, 2, "42");
    Put(1, 1, "99");
    ASSERT_TRUE(XlsAddSheet(1));
    ASSERT_TRUE(XlsSheetNo(3));
    ASSERT_TRUE(XlsPutSheetName("追加"));
    Put(0, 0, "added");
    ASSERT_TRUE(XlsSheetNo(2));  // an empty sheet of the template
    Put(1, 1, "empty no more");
    ASSERT_TRUE(XlsCloseBook(1));
    EXPECT_TRUE(ReadFileBytes(tmpl) == original) << "the template must stay unchanged";
    ExpectCellsBeforeWindow(out, 2);

    ExpectUntouchedKept(Probe("formats " + tmpl +
                              " "
                              u8"売上"),
                        Probe("formats " + out +
                              " "
                              u8"売上"),
                        {"1,1", "1,2", "2,3"});
    std::vector<std::string> after = Probe("formats " + out +
                                           " "
                                           u8"売上");
    EXPECT_NE(LineOf(after, "1,1|").find("|99.0"), std::string::npos);
    EXPECT_NE(LineOf(after, "1,2|").find(u8"|新しい"), std::string::npos);
    EXPECT_TRUE(HasFormula(out, 0, 3, 1));

    // The book we wrote, opened again as an existing book.
    ASSERT_TRUE(XlsOpenBook(out.c_str(), nullptr, 0));
    ASSERT_TRUE(XlsSheetNo(1));
    Put(4, 4, "5");
    ASSERT_TRUE(XlsCloseBook(1));
    std::vector<std::string> cells = Probe("cells " + out);
    for (const char *line : {u8"sheet|売上", "1,1|number|99.0", u8"1,2|text|新しい", "2,3|number|42.0", "4,0|bool|TRUE",
                             "5,0|text|merged", "sheet|Second", "0,0|text|x", "4,4|number|5.0", u8"sheet|空",
                             "1,1|text|empty no more", u8"sheet|追加", "0,0|text|added"})
        EXPECT_NE(std::find(cells.begin(), cells.end(), line), cells.end()) << line;

    ASSERT_TRUE(ConvertToCsv({out}, dir.Path(""), dir.Path("profile")));
    std::vector<std::string> csv = Lines(ReadFileBytes(dir.Path(u8"out-売上.csv")));
    ASSERT_GE(csv.size(), 4u);
    EXPECT_EQ(csv[1], u8"\"りんご\",99,\"新しい\",");
    EXPECT_EQ(csv[2], u8"\"みかん\",3.25,,42");  // "#,##0.00" kept on the untouched cell
    EXPECT_EQ(csv[3], u8"2024/01/15,102.25,,");  // the date format, and the formula over 99
    EXPECT_EQ(Lines(ReadFileBytes(dir.Path(u8"out-追加.csv"))).at(0), "\"added\"");
    EXPECT_EQ(Lines(ReadFileBytes(dir.Path("out-Second.csv"))).at(4), ",,,,5");
}

TEST_F(Preservation, FormattedLibreOfficeTemplateKeepsFormatsWidthsMergesNamesAndFormulas) {
    ASSERT_TRUE(
        ConvertTo(std::string(XLS_FIXTURES) + "/formatted_template.fods", "xls", dir.Path(""), dir.Path("profile")));
    std::string tmpl = dir.Path("formatted_template.xls"), out = dir.Path(u8"出力.xls");
    ASSERT_TRUE(XlsReadBook(tmpl.c_str(), 0));
    ASSERT_TRUE(XlsSheetNo(0));
    EXPECT_EQ(Get(0, 0), "品名");
    EXPECT_EQ(Get(1, 1), "1234.5");
    EXPECT_EQ(Get(2, 1), "2024/1/15");
    EXPECT_EQ(Get(2, 2), "2469");  // the formula's cached result
    ASSERT_TRUE(XlsCloseBook(0));
    const std::string original = ReadFileBytes(tmpl);

    std::string outCp932 = Cp932(out);
    ASSERT_TRUE(XlsOpenBook(outCp932.c_str(), tmpl.c_str(), 0));
    ASSERT_TRUE(XlsSheetNo(0));
    Put(0, 1, "バナナ");
    Put(3, 1, "0.5");
    Put(0, 4, "新しい行");
    ASSERT_TRUE(XlsAddSheet(2));
    ASSERT_TRUE(XlsSheetNo(3));
    Put(1, 1, "最後");
    ASSERT_TRUE(XlsCloseBook(1));
    EXPECT_TRUE(ReadFileBytes(tmpl) == original);
    std::vector<std::string> streams = Probe("streams " + tmpl);
    EXPECT_GE(streams.size(), 2u);  // document properties and the like
    EXPECT_EQ(Probe("streams " + out), streams);

    std::vector<std::string> before = Probe("formats " + tmpl +
                                            " "
                                            u8"帳票"),
                             after = Probe("formats " + out +
                                           " "
                                           u8"帳票");
    ExpectUntouchedKept(before, after, {"1,0", "1,3", "4,0"});
    // The width LibreOffice gave the template's first column follows the installed fonts: the
    // rewritten book must have the template's own.
    const std::string width = LineOf(before, "col 0|width=");
    ASSERT_FALSE(width.empty());
    for (const std::string &kept : {std::string("merged|(2, 3, 0, 2)"), std::string("name|Price|"), width})
        EXPECT_NE(std::find(after.begin(), after.end(), kept), after.end()) << kept;
    EXPECT_NE(LineOf(after, "0,0|").find("weight=700"), std::string::npos);
    EXPECT_TRUE(HasFormula(out, 0, 2, 2));
    // New cells, on a sheet of the template or on a new sheet, take the book's plain format.
    const std::string plain = "|fmt=General|weight=400|italic=0|";
    EXPECT_NE(LineOf(after, "1,3|").find(plain), std::string::npos);
    std::string added = LineOf(Probe("formats " + out + " Sheet4"), "1,1|");
    EXPECT_NE(added.find(plain), std::string::npos) << added;
    EXPECT_NE(added.find(u8"|最後"), std::string::npos) << added;

    ASSERT_TRUE(ConvertToCsv({out}, dir.Path(""), dir.Path("profile")));
    std::vector<std::string> csv = Lines(ReadFileBytes(dir.Path(u8"出力-帳票.csv")));
    ASSERT_GE(csv.size(), 5u);
    EXPECT_EQ(csv[0], u8"\"品名\",\"金額\",\"日付\",");
    EXPECT_EQ(csv[1], u8"\"バナナ\",\"1,234.50\",2024/01/15,0.5");  // as the kept formats show them
    EXPECT_EQ(csv[2], u8"\"合計\",,2469,");
    EXPECT_EQ(csv[4], u8"\"新しい行\",,,");
    EXPECT_EQ(Lines(ReadFileBytes(dir.Path(u8"出力-Sheet4.csv"))).at(1), u8",\"最後\"");
    EXPECT_EQ(Lines(ReadFileBytes(dir.Path(u8"出力-Other.csv"))).at(0), "5");
}

TEST_F(Preservation, WritingOverTheFirstCellOfASharedFormulaKeepsTheOthersWorking) {
    ASSERT_TRUE(
        ConvertTo(std::string(XLS_FIXTURES) + "/shared_formulas.fods", "xls", dir.Path(""), dir.Path("profile")));
    std::string book = dir.Path("shared_formulas.xls");
    ASSERT_TRUE(XlsReadBook(book.c_str(), 0));
    ASSERT_TRUE(XlsSheetNo(0));
    EXPECT_EQ(Get(1, 3), "8");
    EXPECT_EQ(Get(2, 4), "#DIV/0!");  // cached results of formulas: error and boolean
    EXPECT_EQ(Get(3, 4), "TRUE");
    ASSERT_TRUE(XlsCloseBook(0));

    ASSERT_TRUE(XlsOpenBook(book.c_str(), nullptr, 0));
    ASSERT_TRUE(XlsSheetNo(0));
    Put(1, 0, "100");  // B1 held the shared formula B1:B4
    Put(0, 1, "10");
    ASSERT_TRUE(XlsCloseBook(1));
    for (int row = 1; row < 4; ++row) EXPECT_TRUE(HasFormula(book, 0, row, 1)) << row;

    ASSERT_TRUE(ConvertToCsv({book}, dir.Path(""), dir.Path("profile")));
    std::vector<std::string> csv = Lines(ReadFileBytes(dir.Path("shared_formulas-Formulas.csv")));
    ASSERT_GE(csv.size(), 4u);
    EXPECT_EQ(csv[0], "1,100,,");
    EXPECT_EQ(csv[1], "10,20,,");  // recalculated by LibreOffice from the kept shared formula
    EXPECT_EQ(csv[3], "4,8,,");
}
