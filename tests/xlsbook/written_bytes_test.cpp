// The bytes of written books: fixed books of both versions, made anew and rewritten from a
// template, must come out byte for byte as the library has always written them (their size
// and a 64-bit FNV-1a hash of the whole file), whatever is changed inside for speed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/temp_folder.h"
#include "xlsbook/xlsbook.h"

namespace {

// Texts in code page 932 ("品名", "番", "データ", "集計", "ｶﾅ", "全角ＡＢＣ", "在庫表").
const std::string kItem = "\x95\x69\x96\xBC", kNumber = "\x94\xD4", kData = "\x83\x66\x81\x5B\x83\x5E";
const std::string kTotal = "\x8F\x57\x8C\x76", kKana = "\xB6\xC5";
const std::string kWide = "\x91\x53\x8A\x70\x82\x60\x82\x61\x82\x62", kStock = "\x8D\xDD\x8C\xC9\x95\x5C";

uint64_t Fnv1a64(const std::string &bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string Fingerprint(const std::string &path) {
    const std::string bytes = rukht::testing::ReadBytes(path);
    char text[64];
    std::snprintf(text, sizeof text, "%zu %016llx", bytes.size(), static_cast<unsigned long long>(Fnv1a64(bytes)));
    return text;
}

bool Put(int column, int row, const std::string &text, bool asValue = true) {
    if (!XlsMove(POS(column, row, 0, 0))) return false;
    return asValue ? XlsPutValue(text.c_str(), 0) != 0 : XlsPutStr(text.c_str(), 0) != 0;
}

// Every kind of cell the writer makes: RK numbers (integers, hundredths, floats) alone and in
// runs, numbers without an RK form, texts once and again (one string table entry), texts long
// enough to run over several records, blanks alone and in runs, cells written out of order and
// written over, the last row and column.
bool FillSheet(int version, int rows) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 9; c >= 0; --c) {  // right to left: every cell goes in before the last
            std::string text = c % 2 == 0 ? std::to_string(r * 10 + c) + (c % 4 == 0 ? "" : ".25")
                                          : kItem + std::to_string(r) + "-" + std::to_string(c) + kNumber;
            if (!Put(c, r, text)) return false;
        }
        if (!Put(10, r, "0.1") || !Put(11, r, "1e20") || !Put(12, r, "-3.5") || !Put(13, r, "7") ||
            !Put(14, r, r % 3 == 0 ? kTotal : kKana) || !Put(15, r, "0123", false))
            return false;
    }
    if (!Put(2, 1, kWide) || !Put(4, 1, "") || !Put(5, 1, "") || !Put(6, 1, "") || !Put(3, 2, "")) return false;
    const int lastRow = version == 97 ? 65535 : 16383;
    if (!Put(255, lastRow, kStock) || !Put(0, lastRow, "-123456789012.5")) return false;
    if (version == 97) {
        std::string longAscii, longWide;
        for (int i = 0; i < 2500; ++i) longAscii += "abcdefgh" + std::to_string(i % 10);
        for (int i = 0; i < 3000; ++i) longWide += kWide;
        if (!Put(0, rows, longAscii.substr(0, 32000)) || !Put(1, rows, longWide.substr(0, 2 * 10000))) return false;
    } else {
        if (!Put(0, rows, std::string(255, 'x'))) return false;
    }
    return true;
}

class WrittenBytes : public ::testing::Test {
  protected:
    void TearDown() override { XlsCloseBook(0); }
    std::string Path(const std::string &name) const { return dir.File(name); }
    rukht::testing::TempFolder dir;
};

}  // namespace

TEST_F(WrittenBytes, NewBooksOfBothVersionsComeOutAsBefore) {
    struct Case {
        int version;
        const char *fingerprint;
    } cases[] = {{97, "173568 2b90439398974b29"}, {95, "111104 c124f55de5576877"}};
    for (const Case &c : cases) {
        const std::string path = Path("new" + std::to_string(c.version) + ".xls");
        ASSERT_TRUE(XlsCreateBook(path.c_str(), c.version, 2, 0));
        ASSERT_TRUE(XlsSheetNo(0));
        ASSERT_TRUE(XlsPutSheetName(kData.c_str()));
        ASSERT_TRUE(FillSheet(c.version, 400));
        ASSERT_TRUE(XlsSheetNo(1));
        ASSERT_TRUE(Put(3, 7, kStock));
        ASSERT_TRUE(XlsCloseBook(1));
        EXPECT_EQ(Fingerprint(path), c.fingerprint) << c.version;
    }
}

TEST_F(WrittenBytes, RewrittenBooksComeOutAsBefore) {
    const std::string templatePath = Path("template.xls"), fromTemplate = Path("from.xls");
    ASSERT_TRUE(XlsCreateBook(templatePath.c_str(), 97, 1, 0));
    ASSERT_TRUE(XlsSheetNo(0));
    ASSERT_TRUE(FillSheet(97, 150));
    ASSERT_TRUE(XlsCloseBook(1));

    // A template's book with cells written over, cleared and added, and a sheet added.
    ASSERT_TRUE(XlsOpenBook(fromTemplate.c_str(), templatePath.c_str(), 0));
    ASSERT_TRUE(XlsSheetNo(0));
    ASSERT_TRUE(Put(1, 5, "42") && Put(0, 6, kKana) && Put(2, 7, "") && Put(20, 3, kTotal));
    ASSERT_TRUE(XlsAddSheet(2));
    ASSERT_TRUE(XlsSheetNo(2));
    ASSERT_TRUE(XlsPutSheetName(kTotal.c_str()));
    ASSERT_TRUE(Put(0, 0, kItem) && Put(1, 0, "3.75"));
    ASSERT_TRUE(XlsCloseBook(1));
    EXPECT_EQ(Fingerprint(fromTemplate), "93696 53dac1e317390950");

    // The same book opened again as it is and changed once more.
    ASSERT_TRUE(XlsOpenBook(fromTemplate.c_str(), nullptr, 0));
    ASSERT_TRUE(XlsSheetNo(1));
    ASSERT_TRUE(Put(4, 4, kWide) && Put(5, 4, "-0.5"));
    ASSERT_TRUE(XlsCloseBook(1));
    EXPECT_EQ(Fingerprint(fromTemplate), "93696 bcd6c22c399d9140");
}
