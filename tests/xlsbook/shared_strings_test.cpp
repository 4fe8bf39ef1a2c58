// The shared string table across CONTINUE records: strings split inside their characters
// (with the repeated option byte), formatting runs and phonetic data carried over, the EXTSST
// index, and long and many texts read back by xlrd.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xls_test_support.h"
#include "xlsbook/biff_record.h"
#include "xlsbook/book_file.h"
#include "xlsbook/byte_order.h"
#include "xlsbook/new_book.h"
#include "xlsbook/shared_strings.h"
#include "xlsbook/xlsbook.h"

using namespace xlsbook;

namespace {

// An entry with two formatting runs and 5 bytes of phonetic data after its characters.
std::string RichEntry(const std::u16string &chars) {
    std::string e;
    PutU16(&e, static_cast<unsigned>(chars.size()));
    PutU8(&e, 0x01 | 0x04 | 0x08);
    PutU16(&e, 2);
    PutU32(&e, 5);
    for (char16_t c : chars) PutU16(&e, c);
    e += std::string("\x00\x00\x01\x00\x03\x00\x02\x00", 8) + "PHONE";
    return e;
}

Segments SegmentsOf(const std::string &records, std::vector<uint16_t> *types) {
    Segments segments;
    RecordWalker w(records, 0);
    Record r;
    while (w.Next(&r)) {
        types->push_back(r.type);
        if (r.type == rec::Sst || r.type == rec::Continue) segments.emplace_back(r.data, r.size);
    }
    return segments;
}

}  // namespace

TEST(SharedStrings, TableSplitAcrossContinueRecordsReadsBackEntryForEntry) {
    StringPool pool;
    std::vector<uint32_t> order;
    std::vector<std::string> entries;
    for (int i = 0; i < 3000; ++i) {
        std::u16string chars = i % 3 == 0 ? u"データ" : u"text";
        chars += std::u16string(static_cast<size_t>(i % 40), static_cast<char16_t>(u'a' + i % 26));
        chars += static_cast<char16_t>(0x4E00 + i);  // unique
        entries.push_back(i % 100 == 7 ? RichEntry(chars) : EncodeUnicodeEntry(chars));
    }
    entries.push_back(EncodeUnicodeEntry(std::u16string(9000, u'x')));    // compressed, over one record
    entries.push_back(EncodeUnicodeEntry(std::u16string(20000, u'漢')));  // wide, over several records
    entries.push_back(RichEntry(std::u16string(5000, u'カ')));
    for (const std::string &e : entries) order.push_back(pool.Add(e));

    std::string out;
    AppendSharedStrings(&out, pool, order, 4242);
    std::vector<uint16_t> types;
    Segments segments = SegmentsOf(out, &types);
    ASSERT_GT(types.size(), 5u);
    EXPECT_EQ(types.front(), rec::Sst);
    EXPECT_EQ(types.back(), rec::ExtSst);
    for (size_t i = 1; i + 1 < types.size(); ++i) EXPECT_EQ(types[i], rec::Continue);
    for (auto &s : segments) EXPECT_LE(s.second, kBiff8RecordLimit);
    EXPECT_EQ(GetU32(segments[0].first), 4242u);
    EXPECT_EQ(GetU32(segments[0].first + 4), entries.size());

    StringPool back;
    std::vector<uint32_t> index;
    ASSERT_TRUE(ReadSharedStrings(segments, &back, &index));
    ASSERT_EQ(index.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) ASSERT_EQ(back.Get(index[i]), entries[i]) << i;

    // EXTSST: every bucket's first string lies where the index says.
    RecordWalker w(out, 0);
    Record r, ext;
    while (w.Next(&r)) ext = r;
    ASSERT_EQ(ext.type, rec::ExtSst);
    unsigned bucket = GetU16(ext.data);
    ASSERT_EQ((ext.size - 2u) / 8, (entries.size() + bucket - 1) / bucket);
    for (size_t b = 0; b * 8 + 2 < ext.size; ++b) {
        uint32_t at = GetU32(ext.data + 2 + 8 * b);
        const std::string &e = entries[b * bucket];
        EXPECT_EQ(out.compare(at, 3, e, 0, 3), 0) << b;  // length and option byte of the string
    }

    // A table cut inside a string is refused.
    Segments cut = segments;
    cut.back().second /= 2;
    StringPool partial;
    std::vector<uint32_t> partialIndex;
    EXPECT_FALSE(ReadSharedStrings(cut, &partial, &partialIndex));
}

TEST(SharedStrings, LongAndManyTextsReadBackThroughXlrd) {
    xlstest::TempDir dir;
    std::string path = dir.Path("long.xls");
    std::string longText;
    for (int i = 0; i < 10000; ++i) longText += i % 2 ? "漢" : "a";  // 10000 characters, mixed widths
    ASSERT_TRUE(XlsCreateBook(path.c_str(), 97, 1, 0));
    ASSERT_TRUE(XlsMove(POS(0, 0, 0, 0)));
    ASSERT_TRUE(XlsPutStr(longText.c_str(), 0));
    for (int r = 1; r <= 4000; ++r) {
        std::string text = "行" + std::to_string(r);
        ASSERT_TRUE(XlsMove(POS(1, r, 0, 0)));
        ASSERT_TRUE(XlsPutStr(text.c_str(), 0));
    }
    ASSERT_TRUE(XlsCloseBook(1));
    std::vector<std::string> lines = xlstest::Probe("cells " + path);
    ASSERT_EQ(lines.size(), 4003u);
    EXPECT_EQ(lines[2], "0,0|text|" + xlstest::Utf8(longText));
    EXPECT_EQ(lines[3], u8"1,1|text|行1");
    EXPECT_EQ(lines[4002], u8"4000,1|text|行4000");
}

// Texts with formatting runs, as LibreOffice writes Japanese texts, kept from a book that was
// read: wherever the table is cut into records, no run is cut, or xlrd cannot read the book.
TEST(SharedStrings, FormattingRunsStayWholeAcrossRecordsForXlrd) {
    xlstest::TempDir dir;
    std::string path = dir.Path("runs.xls");
    Book book;
    InitNewBook(&book, BiffVersion::Biff8, 1);
    std::vector<std::string> expected = {"biff|80", "sheet|Sheet1"};
    for (int r = 0; r < 3000; ++r) {
        const std::string digits = std::to_string(r);  // every text its own entry
        std::u16string chars = u"りんご" + std::u16string(digits.begin(), digits.end());
        Cell *cell = PutCell(&book.sheets[0], r, 0, book.defaultXf);
        cell->kind = CellKind::Text;
        cell->text = book.strings.Add(RichEntry(chars));
        std::string utf8 = u8"りんご" + digits;
        expected.push_back(std::to_string(r) + ",0|text|" + utf8);
    }
    Failure failure;
    ASSERT_TRUE(SaveBookFile(path.c_str(), book, &failure)) << failure.message;
    EXPECT_EQ(xlstest::Probe("cells " + path), expected);
}

// Writers leave empty CONTINUE records in the table: between strings, inside a string's
// characters, after the last string. Each reads as if the empty record were not there; bytes
// after the counted strings that make no string are left alone.
TEST(SharedStrings, EmptyContinueRecordsAreSkipped) {
    std::string head, first = EncodeUnicodeEntry(u"abc"), second = EncodeUnicodeEntry(u"漢字");
    PutU32(&head, 2), PutU32(&head, 2);
    const std::string split = std::string("\x01", 1) + second.substr(3);  // option byte, then the characters
    const std::string empty;
    const struct {
        const char *name;
        std::vector<std::string> parts;
    } cases[] = {
        {"between strings", {head + first, empty, second}},
        {"after the last string", {head + first + second, empty}},
        {"inside the characters", {head + first + second.substr(0, 5), empty, split.substr(0, 1) + second.substr(5)}},
        {"after a string's header", {head + first + second.substr(0, 3), empty, split}},
        {"two in a row", {head + first, empty, empty, second}},
        {"before the first string", {head, empty, first + second}},
        {"a stray byte after the counted strings", {head + first + second, empty, std::string(1, '\0')}},
    };
    for (const auto &c : cases) {
        Segments segments;
        for (const std::string &p : c.parts)
            segments.emplace_back(reinterpret_cast<const uint8_t *>(p.data()), p.size());
        StringPool pool;
        std::vector<uint32_t> index;
        ASSERT_TRUE(ReadSharedStrings(segments, &pool, &index)) << c.name;
        ASSERT_EQ(index.size(), 2u) << c.name;
        EXPECT_EQ(pool.Get(index[0]), first) << c.name;
        EXPECT_EQ(pool.Get(index[1]), second) << c.name;
    }
}

// The pool keeps each entry once and gives back its bytes, also where its blocks end: many
// small entries, empty ones, and entries larger than a block between them.
TEST(SharedStrings, PoolGivesEveryEntryBackAcrossItsBlocks) {
    StringPool pool;
    std::vector<std::string> added;
    std::vector<uint32_t> indexes;
    for (int i = 0; i < 120000; ++i) {
        std::string e = "entry " + std::to_string(i) + std::string(i % 37, 'x');
        if (i % 20000 == 7) e = std::string(1500000 + i, static_cast<char>('a' + i % 26));  // past 1 MB
        if (i % 5000 == 3) e.clear();
        added.push_back(e);
        indexes.push_back(pool.Add(e));
    }
    for (size_t i = 0; i < added.size(); ++i) {
        ASSERT_EQ(pool.Get(indexes[i]), added[i]) << i;
        ASSERT_EQ(pool.Add(added[i]), indexes[i]) << i;  // once only
    }
    EXPECT_EQ(pool.Count(), 120000u - 120000u / 5000 + 1);  // the empty entries are one
}
