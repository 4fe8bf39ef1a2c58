// Books as they come from the world: Excel 95 books in their own code pages, Excel 97 sheet
// names outside code page 932, GENERAL and elapsed-time formats, long formula text results,
// books protected by a password, and Excel 2.1-4.0 files. Each book is made by xlwt or by
// hand, read and written through the entry points, and read again by xlrd or LibreOffice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "xls_test_support.h"
#include "xlsbook/biff_record.h"
#include "xlsbook/biff_writer.h"
#include "xlsbook/book_file.h"
#include "xlsbook/byte_order.h"
#include "xlsbook/compound_file.h"
#include "xlsbook/new_book.h"
#include "xlsbook/shared_strings.h"
#include "xlsbook/xlsbook.h"

using namespace xlstest;
using namespace xlsbook;

namespace {

class RealWorldBooks : public ::testing::Test {
  protected:
    void TearDown() override { XlsCloseBook(0); }
    TempDir dir;
};

bool Contains(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string SheetName(int index) {
    char name[64] = "";
    EXPECT_TRUE(XlsGetSheetName(index, name, sizeof name)) << index;
    return name;
}

// The record of that type in the book's globals, as the offset of its data; npos when none.
size_t GlobalsRecord(const Book &book, uint16_t type) {
    RecordWalker w(book.globals, 0);
    Record r;
    while (w.Next(&r))
        if (r.type == type) return r.offset + 4;
    return std::string::npos;
}

// Sets the character set of every font, as a book of that code page has it (LibreOffice reads
// a cell's text in the character set of the cell's font).
void SetFontCharset(Book *book, unsigned charset) {
    RecordWalker w(book->globals, 0);
    Record r;
    while (w.Next(&r))
        if (r.type == rec::Font) book->globals[r.offset + 4 + 12] = static_cast<char>(charset);
}

// An Excel 95 book declaring `codePage` (its fonts in `charset`), one sheet of that name
// holding `text` in A1 (both given as bytes of the code page).
void WriteExcel95Book(const std::string &path, unsigned codePage, unsigned charset, const std::string &name,
                      const std::string &text) {
    Book book;
    InitNewBook(&book, BiffVersion::Biff5, 1);
    size_t at = GlobalsRecord(book, rec::Codepage);
    ASSERT_NE(at, std::string::npos);
    SetU16(&book.globals, at, codePage);
    SetFontCharset(&book, charset);
    book.codePage = codePage;
    book.sheets[0].storedName = std::string(1, static_cast<char>(name.size())) + name;
    Cell *cell = PutCell(&book.sheets[0], 0, 0, book.defaultXf);
    cell->kind = CellKind::Text;
    cell->text = book.strings.Add(text);
    Failure failure;
    ASSERT_TRUE(SaveBookFile(path.c_str(), book, &failure)) << failure.message;
}

// The Excel 95 book's first sheet name and A1 text as stored.
void StoredNameAndText(const std::string &path, std::string *name, std::string *text) {
    Book book;
    Failure failure;
    ASSERT_TRUE(LoadBookFile(path.c_str(), &book, &failure)) << failure.message;
    *name = book.sheets.at(0).storedName;
    const Cell *cell = FindCell(book.sheets[0], 0, 0);
    ASSERT_NE(cell, nullptr);
    *text = std::string(book.strings.Get(cell->text));
}

// In a flat OpenDocument file: whether the text span holding `text` (">Bold<") has a bold style.
bool SpanIsBold(const std::string &content, const std::string &text) {
    const size_t at = content.find(text);
    const std::string key = "text:style-name=\"";
    const size_t name = content.rfind(key, at);
    if (at == std::string::npos || name == std::string::npos) return false;
    const std::string style = content.substr(name + key.size(),
                                             content.find('"', name + key.size()) - name - key.size());
    const size_t begin = content.find("style:name=\"" + style + "\"");
    if (begin == std::string::npos) return false;
    const size_t end = content.find("</style:style>", begin);
    return content.substr(begin, end - begin).find("fo:font-weight=\"bold\"") != std::string::npos;
}

}  // namespace

TEST_F(RealWorldBooks, Excel95BooksKeepTheirCodePageForOldAndNewTexts) {
    const struct {
        const char *stem;
        unsigned codePage, charset;
        std::string name, text;             // as the book stores them
        const char *nameUtf8, *textUtf8;    // as xlrd reads them
        const char *nameShown, *textShown;  // through the entry points (code page 932)
        const char *added;                  // a text both code pages hold
    } cases[] = {
        {"latin", 1252, 0, "Bl\xe4tt1",
         "Gr\xfc\xdf"
         "e \x80"
         "5",
         u8"Blätt1", u8"Grüße €5", "Bl?tt1", "Gr??e ?5", u8"±5°C × 2"},
        {"cyrillic", 1251, 204,
         "\xcb\xe8\xf1\xf2"
         "1",
         "\xcf\xf0\xe8\xe2\xe5\xf2", u8"Лист1", u8"Привет", u8"Лист1", u8"Привет", u8"Пока"},
        {"mac", 10000, 77, "Caf\x8e",
         "Cr\x8fme br\x9el\x8e"
         "e",
         u8"Café", u8"Crème brûlée", "Caf?", "Cr?me br?l?e", u8"±5°C ÷ 2"},
    };
    std::vector<std::string> books;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stem);
        const std::string path = dir.Path(std::string(c.stem) + ".xls");
        books.push_back(path);
        WriteExcel95Book(path, c.codePage, c.charset, c.name, c.text);
        std::vector<std::string> before = Probe("cells " + path);
        ASSERT_TRUE(Contains(before, std::string("sheet|") + c.nameUtf8)) << before.back();
        ASSERT_TRUE(Contains(before, std::string("0,0|text|") + c.textUtf8));

        ASSERT_TRUE(XlsOpenBook(path.c_str(), nullptr, 0));
        EXPECT_EQ(SheetName(0), Cp932(c.nameShown));
        ASSERT_TRUE(XlsSheetNo(0));
        EXPECT_EQ(Get(0, 0), Cp932(c.textShown));
        // A text the book's code page cannot hold fails and leaves the cell as it was.
        ASSERT_TRUE(XlsMove(POS(0, 0, 0, 0)));
        EXPECT_FALSE(XlsPutStr(Cp932(u8"プローブ probe").c_str(), 0));
        EXPECT_EQ(XlsGetErrorNo(), XLS_E_CODE_PAGE);
        char message[256];
        ASSERT_TRUE(XlsGetErrorMessage(message, sizeof message));
        EXPECT_EQ(std::string(message).rfind(Cp932(u8"ブックのコードページで表せない文字があります"), 0), 0u)
            << Utf8(message);
        EXPECT_FALSE(XlsPutValue(Cp932(u8"プローブ").c_str(), 0));
        EXPECT_EQ(XlsGetErrorNo(), XLS_E_CODE_PAGE);
        EXPECT_FALSE(XlsPutSheetName(Cp932(u8"プローブ").c_str()));
        EXPECT_EQ(XlsGetErrorNo(), XLS_E_CODE_PAGE);
        EXPECT_EQ(Get(0, 0), Cp932(c.textShown));
        EXPECT_EQ(SheetName(0), Cp932(c.nameShown));
        Put(1, 0, Cp932(c.added).c_str(), false);
        EXPECT_EQ(Get(1, 0), Cp932(c.added));
        ASSERT_TRUE(XlsAddSheet(1));
        ASSERT_TRUE(XlsSheetNo(1));
        Put(0, 0, "new sheet");
        ASSERT_TRUE(XlsCloseBook(1));

        std::vector<std::string> after = Probe("cells " + path);
        for (const std::string &line :
             {std::string("sheet|") + c.nameUtf8, std::string("0,0|text|") + c.textUtf8,
              std::string("0,1|text|") + c.added, std::string("sheet|Sheet2"), std::string("0,0|text|new sheet")})
            EXPECT_TRUE(Contains(after, line)) << line;
        std::string name, text;
        StoredNameAndText(path, &name, &text);
        EXPECT_EQ(name, std::string(1, static_cast<char>(c.name.size())) + c.name);  // byte for byte
        EXPECT_EQ(text, c.text);
    }
    ASSERT_TRUE(ConvertToCsv(books, dir.Path(""), dir.Path("profile")));
    for (const auto &c : cases) {
        std::vector<std::string> csv = Lines(ReadFileBytes(dir.Path(std::string(c.stem) + "-" + c.nameUtf8 + ".csv")));
        ASSERT_EQ(csv.size(), 1u) << c.stem;
        EXPECT_EQ(csv[0], std::string("\"") + c.textUtf8 + "\",\"" + c.added + "\"") << c.stem;
    }
}

// An Excel 95 book without a CODEPAGE record: its texts are read as code page 932, and the first
// text beyond ASCII written into it brings the record along, so that other readers read the
// bytes as what they are. A book that gets ASCII only stays without one.
TEST_F(RealWorldBooks, Excel95BookWithoutACodePageGetsOneWithItsFirstJapaneseText) {
    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese);
        const std::string path = dir.Path(japanese ? "japanese.xls" : "ascii.xls");
        Book made;
        InitNewBook(&made, BiffVersion::Biff5, 1);
        const size_t at = GlobalsRecord(made, rec::Codepage);
        ASSERT_NE(at, std::string::npos);
        made.globals.erase(at - 4, 6);  // the record: its header and its two bytes
        for (size_t *offset : {&made.sheetListAt, &made.sharedStringsAt})
            if (*offset > at) *offset -= 6;
        Failure failure;
        ASSERT_TRUE(SaveBookFile(path.c_str(), made, &failure)) << failure.message;

        ASSERT_TRUE(XlsOpenBook(path.c_str(), nullptr, 0));
        ASSERT_TRUE(XlsSheetNo(0));
        Put(0, 0, japanese ? Cp932(u8"在庫").c_str() : "stock");
        ASSERT_TRUE(XlsCloseBook(1));

        Book saved;
        ASSERT_TRUE(LoadBookFile(path.c_str(), &saved, &failure)) << failure.message;
        const size_t record = GlobalsRecord(saved, rec::Codepage);
        if (!japanese) {
            EXPECT_EQ(record, std::string::npos);
            continue;
        }
        ASSERT_NE(record, std::string::npos);
        EXPECT_EQ(GetU16(reinterpret_cast<const uint8_t *>(saved.globals.data()) + record), 932u);
        std::vector<std::string> cells = Probe("cells " + path);
        EXPECT_TRUE(Contains(cells, u8"0,0|text|在庫")) << cells.back();
    }
}

TEST_F(RealWorldBooks, Excel97SheetNamesOutsideCodePage932AreWrittenBackAsTheyWere) {
    const std::string path = dir.Path("names.xls");
    Probe("xlwt-names " + path);
    ASSERT_TRUE(XlsOpenBook(path.c_str(), nullptr, 0));
    // Shown in code page 932 as far as it goes: two names look alike, yet they are not one.
    EXPECT_EQ(SheetName(0), "Bl?tt1");
    EXPECT_EQ(SheetName(1), "??");
    EXPECT_EQ(SheetName(2), "??");
    EXPECT_EQ(SheetName(3), Cp932(u8"Данные"));
    ASSERT_TRUE(XlsSheetNo(0));
    EXPECT_EQ(Get(0, 0), "Gr??e");
    Put(1, 1, "12");
    ASSERT_TRUE(XlsSheetNo(3));
    ASSERT_TRUE(XlsPutSheetName(Cp932(u8"集計").c_str()));
    ASSERT_TRUE(XlsSheetNo(2));
    EXPECT_FALSE(XlsPutSheetName(Cp932(u8"集計").c_str()));  // the renamed sheet's name is taken
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_SHEET_NAME_DUPLICATE);
    ASSERT_TRUE(XlsAddSheet(1));
    ASSERT_TRUE(XlsCloseBook(1));

    // (The names stay out of the assertion's text, which is kept in code page 932.)
    const std::vector<std::string> expected{"biff|80",      u8"sheet|Blätt1",    u8"0,0|text|Grüße", "1,1|number|12.0",
                                            u8"sheet|汇总", u8"0,0|text|汇总表", u8"sheet|कख",       u8"0,0|text|सारांश",
                                            u8"sheet|集計", u8"0,0|text|Привет", "sheet|Sheet5"};
    EXPECT_EQ(Probe("cells " + path), expected);
    // LibreOffice keeps every name (it renames sheets whose names clash): one file per sheet.
    ASSERT_TRUE(ConvertToCsv({path}, dir.Path(""), dir.Path("profile")));
    const struct {
        const char *sheet, *firstLine;
    } sheets[] = {// and how its A1 begins
                  {u8"Blätt1", u8"\"Grüße\""},
                  {u8"汇总", u8"\"汇总表\""},
                  {u8"कख", u8"\"सारांश\""},
                  {u8"集計", u8"\"Привет\""}};
    for (const auto &sheet : sheets) {
        const std::vector<std::string> csv = Lines(
            ReadFileBytes(dir.Path(std::string("names-") + sheet.sheet + ".csv")));
        ASSERT_FALSE(csv.empty()) << sheet.sheet;
        EXPECT_EQ(csv[0].substr(0, std::string(sheet.firstLine).size()), sheet.firstLine);
    }
}

TEST_F(RealWorldBooks, GeneralAndElapsedTimeFormatsShowAsLibreOfficeShowsThem) {
    const std::string path = dir.Path("times.xls");
    Probe("xlwt-times " + path);
    ASSERT_TRUE(XlsReadBook(path.c_str(), 0));
    ASSERT_TRUE(XlsSheetNo(0));
    std::vector<std::string> ours;
    for (int row = 0; row < 6; ++row) ours.push_back(Get(0, row));
    ASSERT_TRUE(XlsCloseBook(0));
    EXPECT_EQ(ours, (std::vector<std::string>{"100", "255:10:10", "15310:10", "918610", "1.5", "2024/1/15"}));
    ASSERT_TRUE(ConvertToCsv({path}, dir.Path(""), dir.Path("profile")));
    std::vector<std::string> shown = Lines(ReadFileBytes(dir.Path("times-Times.csv")));
    ASSERT_EQ(shown.size(), 6u);
    for (int row = 0; row < 5; ++row) EXPECT_EQ(ours[row], shown[row]) << row;
}

TEST_F(RealWorldBooks, FormulaTextResultsContinuedOverSeveralRecordsReadWhole) {
    // Results of 7,000 and 12,000 characters: one part compressed and one wide, or three parts.
    const std::u16string mixed = std::u16string(6000, u'a') + std::u16string(1000, u'漢');
    const std::u16string wide(12000, u'字');
    Book book;
    InitNewBook(&book, BiffVersion::Biff8, 1);
    Sheet &sheet = book.sheets[0];
    auto addFormula = [&](int row, const std::u16string &chars, size_t firstChars, bool firstWide) {
        std::string f;
        PutU16(&f, row), PutU16(&f, 0), PutU16(&f, book.defaultXf);
        f += std::string("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8);  // a text result: STRING follows
        PutU16(&f, 0), PutU32(&f, 0), PutU16(&f, 3);
        f += std::string("\x1E\x01\x00", 3);
        std::string records;
        AppendRecord(&records, rec::Formula, f);
        // Each part holds at most 8224 bytes; every CONTINUE begins with its option byte.
        std::string part;
        PutU16(&part, static_cast<unsigned>(chars.size()));
        for (size_t at = 0, n = firstChars; at < chars.size(); at += n, n = 4000) {
            const bool high = at == 0 ? firstWide : true;
            if (n > chars.size() - at) n = chars.size() - at;
            PutU8(&part, high ? 1 : 0);
            for (size_t i = at; i < at + n; ++i) high ? PutU16(&part, chars[i]) : PutU8(&part, chars[i] & 0xFF);
            AppendRecord(&records, at == 0 ? rec::String : rec::Continue, part);
            part.clear();
        }
        Cell *cell = PutCell(&sheet, row, 0, book.defaultXf);
        cell->kind = CellKind::Text;
        cell->formula = static_cast<uint32_t>(sheet.formulas.size());
        sheet.formulas.push_back(records);
    };
    addFormula(0, mixed, 6000, false);
    addFormula(1, wide, 4000, true);
    const std::string path = dir.Path("strings.xls");
    Failure failure;
    ASSERT_TRUE(SaveBookFile(path.c_str(), book, &failure)) << failure.message;

    ASSERT_TRUE(XlsReadBook(path.c_str(), 0));
    ASSERT_TRUE(XlsSheetNo(0));
    std::vector<char> buffer(40000);
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(XlsMove(POS(0, row, 0, 0)));
        ASSERT_TRUE(XlsGetStr(buffer.data(), static_cast<int>(buffer.size()), 0));
        std::u16string expected = row == 0 ? mixed : wide;
        std::string cp932;
        rukht::Utf16ToCp932(expected, &cp932);
        EXPECT_EQ(std::string(buffer.data()), cp932) << row;
    }
    ASSERT_TRUE(XlsCloseBook(0));
    std::vector<std::string> cells = Probe("cells " + path);
    ASSERT_EQ(cells.size(), 4u);
    std::string u8mixed = std::string(6000, 'a');
    for (int i = 0; i < 1000; ++i) u8mixed += u8"漢";
    EXPECT_EQ(cells[2], "0,0|text|" + u8mixed);  // xlrd reads the same text
}

TEST_F(RealWorldBooks, BooksProtectedByAPasswordAreRefusedWithTheirOwnError) {
    std::string rc4(54, '\x11');  // RC4: type 1, version 1.1, salt, verifier and its hash
    SetU16(&rc4, 0, 1), SetU16(&rc4, 2, 1), SetU16(&rc4, 4, 1);
    const struct {
        const char *name;
        BiffVersion version;
        std::string filePass;
    } cases[] = {
        {"excel95-xor", BiffVersion::Biff5, std::string("\x34\x12\x78\x56", 4)},
        {"excel97-xor", BiffVersion::Biff8, std::string("\x00\x00\x34\x12\x78\x56", 6)},
        {"excel97-rc4", BiffVersion::Biff8, rc4},
    };
    for (const auto &c : cases) {
        Book book;
        InitNewBook(&book, c.version, 2);
        std::string record;
        AppendRecord(&record, rec::FilePass, c.filePass);
        const size_t afterBof = 4 + GetU16(Bytes(book.globals) + 2);
        book.globals.insert(afterBof, record);
        book.sheetListAt += record.size();
        book.sharedStringsAt += record.size();
        const std::string path = dir.Path(std::string(c.name) + ".xls");
        Failure failure;
        ASSERT_TRUE(SaveBookFile(path.c_str(), book, &failure)) << failure.message;
        std::vector<std::string> xlrd = Probe("cells " + path);
        EXPECT_NE(xlrd.back().find("encrypted"), std::string::npos) << c.name << ": " << xlrd.back();

        EXPECT_FALSE(XlsReadBook(path.c_str(), 0)) << c.name;
        EXPECT_EQ(XlsGetErrorNo(), XLS_E_PASSWORD) << c.name;
        char message[256];
        ASSERT_TRUE(XlsGetErrorMessage(message, sizeof message));
        EXPECT_EQ(std::string(message).rfind(Cp932(u8"ブックはパスワードで保護されています"), 0), 0u) << Utf8(message);
        EXPECT_FALSE(XlsOpenBook(dir.Path("out.xls").c_str(), path.c_str(), 0));
        EXPECT_EQ(XlsGetErrorNo(), XLS_E_PASSWORD) << c.name;
    }
    // Excel 2007 and later encrypt the whole package into a compound file.
    const std::string package = dir.Path("package.xls");
    WriteFileBytes(package, BuildCompoundFile("EncryptedPackage", std::string(64, '\x5A')));
    EXPECT_FALSE(XlsReadBook(package.c_str(), 0));
    EXPECT_EQ(XlsGetErrorNo(), XLS_E_PASSWORD);
}

// Excel 2.1 to 4.0 files and zip packages (.xlsx, .ods) are books of formats the library does
// not read; a text file is no book at all.
TEST_F(RealWorldBooks, Excel2To4FilesAndZipPackagesAreAnUnsupportedFormat) {
    const struct {
        const char *name;
        std::string bytes;
        int code;
    } cases[] = {
        {"biff2", std::string("\x09\x00\x04\x00\x00\x00\x10\x00\x0A\x00\x00\x00", 12), XLS_E_UNSUPPORTED},
        {"biff3", std::string("\x09\x02\x06\x00\x00\x00\x10\x00\x00\x00\x0A\x00\x00\x00", 14), XLS_E_UNSUPPORTED},
        {"biff4", std::string("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00\x0A\x00\x00\x00", 14), XLS_E_UNSUPPORTED},
        {"biff4-workbook", std::string("\x09\x04\x06\x00\x00\x00\x00\x01\x00\x00\x0A\x00\x00\x00", 14),
         XLS_E_UNSUPPORTED},
        {"xlsx", std::string("PK\x03\x04\x14\x00\x06\x00", 8) + std::string(22, '\0') + "[Content_Types].xml",
         XLS_E_UNSUPPORTED},
        {"text", "name,count\r\nA,1\r\n", XLS_E_FORMAT},
    };
    for (const auto &c : cases) {
        const std::string path = dir.Path(std::string(c.name) + ".xls");
        WriteFileBytes(path, c.bytes);
        EXPECT_FALSE(XlsReadBook(path.c_str(), 0)) << c.name;
        EXPECT_EQ(XlsGetErrorNo(), c.code) << c.name;
    }
}

// Writers leave an empty CONTINUE record after the shared string table, and bytes that make no
// string after the strings it counts: xlrd reads such a book, and so must we, before and after
// a rewrite.
TEST_F(RealWorldBooks, SharedStringTableWithAnEmptyContinueReadsAsXlrdReadsIt) {
    const std::string path = dir.Path("sst.xls");
    ASSERT_TRUE(XlsCreateBook(path.c_str(), 97, 1, 0));
    Put(0, 0, "abc", false);
    Put(0, 1, Cp932(u8"漢字").c_str(), false);
    ASSERT_TRUE(XlsCloseBook(1));

    static const char *const kNames[] = {"Workbook"};
    std::string stream;
    ASSERT_EQ(ReadRootStream(ReadFileBytes(path), kNames, 1, &stream, nullptr), CompoundResult::Ok);
    RecordWalker w(stream, 0);
    Record r, sst;
    std::vector<size_t> sheetOffsets;  // where the BOUNDSHEET records hold their sheets' offsets
    while (w.Next(&r) && r.type != rec::Eof) {
        if (r.type == rec::BoundSheet) sheetOffsets.push_back(r.offset + 4);
        if (r.type == rec::Sst) sst = r;
    }
    ASSERT_EQ(sst.type, rec::Sst);
    const std::string data(reinterpret_cast<const char *>(sst.data), sst.size);
    std::string split;
    AppendRecord(&split, rec::Sst, data);
    AppendRecord(&split, rec::Continue, std::string());
    AppendRecord(&split, rec::Continue, std::string(1, '\0'));
    const size_t grown = split.size() - (4u + sst.size);
    for (size_t at : sheetOffsets) SetU32(&stream, at, GetU32(Bytes(stream) + at) + static_cast<uint32_t>(grown));
    stream.replace(sst.offset, 4u + sst.size, split);
    WriteFileBytes(path, BuildCompoundFile("Workbook", stream));
    const std::vector<std::string> expected{"biff|80", "sheet|Sheet1", "0,0|text|abc", u8"1,0|text|漢字"};
    ASSERT_EQ(Probe("cells " + path), expected);

    ASSERT_TRUE(XlsOpenBook(path.c_str(), nullptr, 0));
    ASSERT_TRUE(XlsSheetNo(0));
    EXPECT_EQ(Get(0, 0), "abc");
    EXPECT_EQ(Get(0, 1), Cp932(u8"漢字"));
    ASSERT_TRUE(XlsCloseBook(1));
    EXPECT_EQ(Probe("cells " + path), expected);
}

// A cell whose text mixes fonts (an RSTRING record, as Excel 95 writes every such cell) keeps
// its formatting runs through a rewrite while it is not written over: its record is written
// back as it was. Written over, it becomes a plain text in the cell's format.
TEST_F(RealWorldBooks, RichTextCellsKeepTheirFormattingRunsThroughARewrite) {
    for (BiffVersion version : {BiffVersion::Biff5, BiffVersion::Biff8}) {
        const bool biff8 = version == BiffVersion::Biff8;
        const std::string stem = biff8 ? "rich97" : "rich95";
        SCOPED_TRACE(stem);
        Book book;
        InitNewBook(&book, version, 1);
        // Font 5 (the fifth FONT record: index 4 does not exist) made bold for the runs.
        RecordWalker fonts(book.globals, 0);
        Record r;
        for (int seen = 0; fonts.Next(&r);)
            if (r.type == rec::Font && ++seen == 5) SetU16(&book.globals, r.offset + 4 + 6, 700);
        Sheet &sheet = book.sheets[0];
        std::vector<std::string> records;
        auto addRich = [&](int column, const std::string &text,
                           const std::vector<std::pair<unsigned, unsigned>> &runs) {
            std::string d;
            PutU16(&d, 0), PutU16(&d, column), PutU16(&d, book.defaultXf);
            if (biff8) {
                AppendUnicodeString(&d, std::u16string(text.begin(), text.end()), 2);
                PutU16(&d, static_cast<unsigned>(runs.size()));
                for (const auto &run : runs) PutU16(&d, run.first), PutU16(&d, run.second);
            } else {
                PutU16(&d, static_cast<unsigned>(text.size()));
                d += text;
                PutU8(&d, static_cast<unsigned>(runs.size()));
                for (const auto &run : runs) PutU8(&d, run.first), PutU8(&d, run.second);
            }
            std::string record;
            AppendRecord(&record, rec::RString, d);
            records.push_back(record);
            Cell *cell = PutCell(&sheet, 0, column, book.defaultXf);
            cell->kind = CellKind::Text;
            cell->text = biff8 ? book.strings.Add(EncodeUnicodeEntry(std::u16string(text.begin(), text.end())))
                               : book.strings.Add(text);
            cell->formula = static_cast<uint32_t>(sheet.formulas.size());
            sheet.formulas.push_back(record);
        };
        addRich(0, "Bold and plain", {{0, 5}, {4, 0}});
        addRich(1, "Bold then written", {{0, 5}, {4, 0}});
        const std::string path = dir.Path(stem + ".xls");
        Failure failure;
        ASSERT_TRUE(SaveBookFile(path.c_str(), book, &failure)) << failure.message;
        const std::vector<std::string> made{"sheet|Sheet1", "0,0|Bold and plain|0:5 4:0",
                                            "0,1|Bold then written|0:5 4:0"};
        ASSERT_EQ(Probe("runs " + path), made);

        ASSERT_TRUE(XlsOpenBook(path.c_str(), nullptr, 0));
        ASSERT_TRUE(XlsSheetNo(0));
        EXPECT_EQ(Get(0, 0), "Bold and plain");
        EXPECT_EQ(Get(1, 0), "Bold then written");
        Put(1, 0, "plain now", false);
        Put(0, 1, "next row", false);
        ASSERT_TRUE(XlsCloseBook(1));

        const std::vector<std::string> kept{"sheet|Sheet1", "0,0|Bold and plain|0:5 4:0"};
        EXPECT_EQ(Probe("runs " + path), kept);
        const std::vector<std::string> cells = Probe("cells " + path);
        EXPECT_TRUE(Contains(cells, "0,1|text|plain now"));
        EXPECT_TRUE(Contains(cells, "1,0|text|next row"));
        Book again;
        ASSERT_TRUE(LoadBookFile(path.c_str(), &again, &failure)) << failure.message;
        const Cell *untouched = FindCell(again.sheets.at(0), 0, 0);
        ASSERT_NE(untouched, nullptr);
        ASSERT_LT(untouched->formula, again.sheets[0].formulas.size());
        EXPECT_EQ(again.sheets[0].formulas[untouched->formula], records[0]);  // byte for byte
        EXPECT_FALSE(IsFormulaCell(again.sheets[0], *untouched));

        // LibreOffice shows the first word in the bold font, the rest plain.
        ASSERT_TRUE(ConvertTo(path, "fods", dir.Path(""), dir.Path("profile")));
        const std::string content = ReadFileBytes(dir.Path(stem + ".fods"));
        EXPECT_TRUE(SpanIsBold(content, ">Bold<")) << content;
        EXPECT_FALSE(SpanIsBold(content, "> and plain<"));
        EXPECT_EQ(content.find("Bold then written"), std::string::npos);
    }
}

// A rich text too long for one record runs on into CONTINUE records (its characters, then its
// runs): read whole, and written back whole with them while the cell is not written over.
TEST_F(RealWorldBooks, LongRichTextContinuedOverRecordsReadsWholeAndIsWrittenBackWhole) {
    const std::u16string chars = std::u16string(3000, u'a') + std::u16string(3000, u'字');
    Book book;
    InitNewBook(&book, BiffVersion::Biff8, 1);
    std::string first, rest, records;
    PutU16(&first, 0), PutU16(&first, 0), PutU16(&first, book.defaultXf);
    PutU16(&first, static_cast<unsigned>(chars.size())), PutU8(&first, 1);
    const size_t inFirst = 4000;  // characters in the RSTRING record itself (8,009 bytes)
    for (size_t i = 0; i < inFirst; ++i) PutU16(&first, chars[i]);
    PutU8(&rest, 1);
    for (size_t i = inFirst; i < chars.size(); ++i) PutU16(&rest, chars[i]);
    PutU16(&rest, 2), PutU16(&rest, 0), PutU16(&rest, 5), PutU16(&rest, 3000), PutU16(&rest, 0);
    AppendRecord(&records, rec::RString, first);
    AppendRecord(&records, rec::Continue, rest);
    Sheet &sheet = book.sheets[0];
    Cell *cell = PutCell(&sheet, 0, 0, book.defaultXf);
    cell->kind = CellKind::Text;
    cell->text = book.strings.Add(EncodeUnicodeEntry(chars));
    cell->formula = 0;
    sheet.formulas.push_back(records);
    const std::string path = dir.Path("long.xls");
    Failure failure;
    ASSERT_TRUE(SaveBookFile(path.c_str(), book, &failure)) << failure.message;

    std::string cp932;
    ASSERT_TRUE(rukht::Utf16ToCp932(chars, &cp932));
    ASSERT_TRUE(XlsOpenBook(path.c_str(), nullptr, 0));
    ASSERT_TRUE(XlsSheetNo(0));
    std::vector<char> buffer(20000);
    ASSERT_TRUE(XlsMove(POS(0, 0, 0, 0)));
    ASSERT_TRUE(XlsGetStr(buffer.data(), static_cast<int>(buffer.size()), 0));
    EXPECT_EQ(std::string(buffer.data()), cp932);
    Put(1, 0, "beside", false);
    ASSERT_TRUE(XlsCloseBook(1));

    Book again;
    ASSERT_TRUE(LoadBookFile(path.c_str(), &again, &failure)) << failure.message;
    const Cell *kept = FindCell(again.sheets.at(0), 0, 0);
    ASSERT_NE(kept, nullptr);
    ASSERT_LT(kept->formula, again.sheets[0].formulas.size());
    EXPECT_TRUE(again.sheets[0].formulas[kept->formula] == records);  // both records, byte for byte
    // LibreOffice reads the same text.
    ASSERT_TRUE(ConvertToCsv({path}, dir.Path(""), dir.Path("profile")));
    std::string utf8;
    ASSERT_TRUE(rukht::Cp932ToUtf8(cp932, &utf8));
    const std::vector<std::string> csv = Lines(ReadFileBytes(dir.Path("long-Sheet1.csv")));
    ASSERT_EQ(csv.size(), 1u);
    EXPECT_TRUE(csv[0] == "\"" + utf8 + "\",\"beside\"");
}
