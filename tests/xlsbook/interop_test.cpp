// Our books of both versions read by LibreOffice (one CSV file per sheet, text cells quoted):
// the same sheet names, texts (Japanese included), numbers and cell types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xls_test_support.h"
#include "xlsbook/xlsbook.h"

using namespace xlstest;

namespace {

// Writes a book with a table on a renamed first sheet and a single number at C4 on the second. An
// ASSERT that fails in here leaves this function only; the calling test goes on.
void WriteSample(const std::string &path, int version) {
    ASSERT_TRUE(XlsCreateBook(path.c_str(), version, 2, 0));
    ASSERT_TRUE(XlsSheetNo(0));
    ASSERT_TRUE(XlsPutSheetName("受信データ"));
    const char *rows[][4] = {{"品番", "数量", "単価", "備考"},
                             {"A-001", "12", "-3.25", "ﾊﾝｶｸ"},
                             {"0123", "1e3", "0.1", "全角　空白"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            ASSERT_TRUE(XlsMove(POS(c, r, 0, 0)));
            // Column 0 is put as text, so "0123" keeps its zero. The other columns go through
            // XlsPutValue, which makes "1e3" the number 1000 and leaves the headings as text.
            ASSERT_TRUE(c == 0 ? XlsPutStr(rows[r][c], 0) : XlsPutValue(rows[r][c], 0));
        }
    ASSERT_TRUE(XlsSheetNo(1));
    ASSERT_TRUE(XlsMove(POS(2, 3, 0, 0)));
    // 15 digits still fit a number exactly.
    ASSERT_TRUE(XlsPutValue("123456789012345", 0));
    ASSERT_TRUE(XlsCloseBook(1));
}

}  // namespace

TEST(Interop, LibreOfficeReadsOurBooksOfBothVersions) {
    TempDir dir;
    std::string b97 = dir.Path("b97.xls"), b95 = dir.Path("b95.xls");
    WriteSample(b97, 97);
    WriteSample(b95, 95);
    ASSERT_TRUE(ConvertToCsv({b97, b95}, dir.Path(""), dir.Path("profile")));
    for (const char *stem : {"b97", "b95"}) {
        // The converter names each file after the book and the sheet, so finding it already proves
        // the sheet name right.
        std::vector<std::string> first = Lines(ReadFileBytes(dir.Path(std::string(stem) + u8"-受信データ.csv")));
        // Text cells come quoted, numbers bare: LibreOffice sees the same cell types.
        EXPECT_EQ(first,
                  (std::vector<std::string>{u8"\"品番\",\"数量\",\"単価\",\"備考\"", u8"\"A-001\",12,-3.25,\"ﾊﾝｶｸ\"",
                                            u8"\"0123\",1000,0.1,\"全角　空白\""}))
            << stem;
        std::vector<std::string> second = Lines(ReadFileBytes(dir.Path(std::string(stem) + "-Sheet2.csv")));
        // C4 is the only cell: three empty lines come first, then two empty fields.
        ASSERT_EQ(second.size(), 4u) << stem;
        EXPECT_EQ(second[3], ",,123456789012345") << stem;
    }
}

TEST(Interop, XlsbookCatPrintsSheetsAndCellsInUtf8) {
    TempDir dir;
    std::string book = dir.Path("cat.xls");
    WriteSample(book, 97);
    int status = -1;
    // The tool is looked for in the working directory, so the test has to run where it was built.
    std::vector<std::string> lines = Lines(xlstest::Run("./xlsbook-cat " + book, &status));
    EXPECT_EQ(status, 0);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "book excel97");
    EXPECT_EQ(lines[1], u8"sheet 0 受信データ");
    EXPECT_EQ(lines[2], u8"A1\ttext\t品番");
    // The last line is the last cell of the last sheet.
    EXPECT_EQ(lines.back(), "C4\tnumber\t123456789012345");
    // A book that cannot be opened must show in the exit status, which scripts rely on.
    xlstest::Run("./xlsbook-cat " + dir.Path("missing.xls") + " 2>/dev/null", &status);
    EXPECT_EQ(status, 1);
}
