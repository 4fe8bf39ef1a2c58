// RecordToLine (upload) and ReadLineRecord (download) with the settings that steer them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "store/text_records.h"
#include "support/settings_records.h"

using namespace rukht;

namespace {

// No title row, overwrite: only separator and quote matter here.
CsvSet Csv(int textsep, int textquote) { return rukht::testing::CsvSettings(1, 2, textsep, textquote); }
using rukht::testing::ItemOrder;

std::string ToLine(const char *record, const EditTbl *table, const CsvSet *csv) {
    char line[1024];
    RecordToLine(record, table, csv, line, sizeof line - 1);
    return line;
}

TEST(SeparatorAndQuote, TablesAndAbsentCsvSet) {
    const struct {
        int value;
        char sep;
    } seps[] = {{1, ','}, {2, '\t'}, {4, ' '}, {8, ';'}, {16, ','}, {0, ','}, {3, ','}, {32, ','}};
    for (auto s : seps) {
        CsvSet csv = Csv(s.value, 1);
        EXPECT_EQ(SeparatorChar(&csv), s.sep) << s.value;
    }
    const struct {
        int value;
        char quote;
    } quotes[] = {{1, '"'}, {2, '\''}, {4, '"'}, {0, '"'}, {3, '"'}};
    for (auto q : quotes) {
        CsvSet csv = Csv(1, q.value);
        EXPECT_EQ(QuoteChar(&csv), q.quote) << q.value;
    }
    EXPECT_EQ(SeparatorChar(nullptr), ',');
    EXPECT_EQ(QuoteChar(nullptr), '"');
}

TEST(RecordToLine, SeparatorsQuotesAndOrders) {
    CsvSet single = Csv(1, 2), dbl = Csv(1, 1), tab = Csv(2, 2), none = Csv(8, 4);
    EXPECT_EQ(ToLine("A01,10,ab'c", nullptr, &single), "'A01','10','ab''c'");
    EXPECT_EQ(ToLine("A01,10,ab'c", nullptr, &dbl), "\"A01\",\"10\",\"ab'c\"");
    EditTbl t = ItemOrder({3, 9999, 1, 0});
    EXPECT_EQ(ToLine("x,y,z", &t, &tab), "'z'\t\t'x'");
    EditTbl five = ItemOrder({1, 5, 2, 0});
    EXPECT_EQ(ToLine("x,y,z", &five, &dbl), "\"x\",,\"y\"");
    EXPECT_EQ(ToLine("a\"b,c", nullptr, &none), "\"a\"\"b\";\"c\"");  // "none" still quotes
    EXPECT_EQ(ToLine("", nullptr, &dbl), "");
}

TEST(RecordToLine, LineStaysWithinTheUploadLine) {
    std::string record(255, '\'');
    CsvSet single = Csv(1, 2);
    std::string line = ToLine(record.c_str(), nullptr, &single);
    EXPECT_EQ(line.size(), 1 + 2 * 255 + 1u);
    std::string many;
    for (int k = 0; k < 30; ++k) many += std::string(k ? "," : "") + std::string(40, '\'');
    EXPECT_LE(ToLine(many.c_str(), nullptr, &single).size(), 1022u);
}

// Empties a file that is open for writing.
int TruncateToEmpty(FILE *file) {
#if defined(_WIN32)
    return _chsize(_fileno(file), 0);
#else
    return ftruncate(fileno(file), 0);
#endif
}

// A temporary file with the given bytes, read back record by record.
std::vector<std::string> ReadAll(const std::string &bytes, const EditTbl *table, const CsvSet *csv,
                                 int capacity = 256) {
    // One scratch file of the temporary folder, emptied for every call (tmpfile would make its
    // files in the root of the current drive on Windows, and a file made per call is slow
    // under Wine).
    struct Scratch {
        std::string path = (std::filesystem::temp_directory_path() /
                            ("rukht-lines-" + std::to_string(std::random_device()()) + ".txt"))
                               .string();
        FILE *file = std::fopen(path.c_str(), "w+b");
        ~Scratch() {
            if (file) std::fclose(file);
            std::remove(path.c_str());
        }
    };
    static Scratch scratch;
    FILE *file = scratch.file;
    EXPECT_NE(file, nullptr) << scratch.path;
    if (file == nullptr) return {};
    std::fflush(file);
    std::clearerr(file);
    EXPECT_EQ(TruncateToEmpty(file), 0);
    std::rewind(file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    std::vector<std::string> records;
    std::vector<char> out(capacity);
    while (ReadLineRecord(file, capacity, table, csv, out.data())) records.emplace_back(out.data());
    return records;
}

using Records = std::vector<std::string>;

TEST(ReadLineRecord, ToTheTerminalForm) {
    CsvSet single = Csv(1, 2), semi = Csv(8, 1), none = Csv(1, 4), verbatim = Csv(16, 1);
    EXPECT_EQ(ReadAll("'a,b',c\r\n", nullptr, &single), Records{"a b,c"});
    EditTbl swap = ItemOrder({2, 1, 0});
    EXPECT_EQ(ReadAll("'a,b',c\r\n", &swap, &single), Records{"c,a b"});
    EXPECT_EQ(ReadAll("1;2;3\r\n", nullptr, &semi), Records{"1,2,3"});
    EXPECT_EQ(ReadAll("\"x\",\"y\"\n", nullptr, &none), Records{"x,y"});
    EXPECT_EQ(ReadAll("'q',\"r\"\r\n", nullptr, &verbatim), Records{"'q',\"r\""});
    EXPECT_EQ(ReadAll("'q';x\r\n", nullptr, nullptr), Records{"'q';x"});
    EXPECT_EQ(ReadAll("a\r\n\r\nb", nullptr, &semi), (Records{"a", "", "b"}));
}

TEST(ReadLineRecord, LongLinesAreReadInPiecesAndRecordsCut) {
    CsvSet verbatim = Csv(16, 1);
    std::string piece(1023, 'x');
    Records records = ReadAll(piece + "yy\r\n", nullptr, &verbatim);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], std::string(255, 'x'));
    EXPECT_EQ(records[1], "yy");
    // A line that fills the piece up to its CR still ends there.
    records = ReadAll(std::string(1022, 'z') + "\r\nnext\r\n", nullptr, &verbatim, 2000);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].size(), 1022u);
    EXPECT_EQ(records[1], "next");
}

// What an upload writes, a download with the same settings reads back as the same record:
// items with quotes of both kinds, every separator, blanks, empty items, double-byte characters
// (one whose second byte is '\\') and half-width ones, up to 30 items and 255 bytes.
TEST(RecordToLineAndReadLineRecord, RoundTripWithTheSameSettings) {
    const std::vector<std::string> pieces = {"a", "Z9", "'",  "\"",       "''",   "\t", " ",
                                             ";", "院", "ソ", "\xB1\xB2", "-1.5", "x y"};
    std::mt19937 random(20261223);
    for (int n = 0; n < 3000; ++n) {
        std::string record;
        const int items = 1 + static_cast<int>(random() % 30);
        for (int k = 0; k < items; ++k) {
            std::string item;
            for (int length = static_cast<int>(random() % 4); length > 0; --length)
                item += pieces[random() % pieces.size()];
            std::string longer = record + (k ? "," : "") + item;
            if (longer.size() > 255) break;
            record = longer;
        }
        for (int textsep : {1, 2, 4, 8}) {
            for (int textquote : {1, 2}) {
                CsvSet csv = Csv(textsep, textquote);
                const std::string line = ToLine(record.c_str(), nullptr, &csv);
                const Records back = ReadAll(line + "\r\n", nullptr, &csv);
                ASSERT_EQ(back, Records{record})
                    << "separator " << textsep << " quote " << textquote << " line " << line;
            }
        }
    }
}

}  // namespace
