// xlsbook-cat FILE: prints every sheet of a workbook, and each of its cells with position,
// type and text, in UTF-8. For users who want to look into a book, and for tests.
#include <cstdio>
#include <string>

#include "platform/text_encoding.h"
#include "xlsbook/book_file.h"
#include "xlsbook/cell_text.h"
#include "xlsbook/workbook.h"

using namespace xlsbook;

namespace {

// If the conversion fails, the input bytes come back unchanged, so the caller still has something
// to print.
std::string Utf8(const std::string &cp932) {
    std::string out;
    return rukht::Cp932ToUtf8(cp932, &out) ? out : cp932;
}

std::string CellName(unsigned column, unsigned row) {
    std::string letters;
    // Column letters have no zero digit, hence the shift by one before each remainder and
    // division. Zero-based column 27 starts as c = 28: 27 % 26 gives B, then c = 27 / 26 = 1 gives
    // A, so the name is AB.
    for (unsigned c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8(const std::u16string &chars) {
    std::string out;
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t c = chars[i];
        // The bounds test must come before the look at the next unit. A valid pair uses up both
        // units through ++i: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A cell's text with every character as the book holds it.
std::string CellUtf8(const Book &book, const Cell &c) {
    // Text cells go from UTF-16 straight to UTF-8; for other kinds the result of CellText is
    // printed without conversion.
    return c.kind == CellKind::Text ? Utf8(EntryChars(book, c.text)) : CellText(book, c);
}

const char *KindName(const Book &book, const Cell &c) {
    switch (c.kind) {
    case CellKind::Blank: return "blank";
    case CellKind::Text: return "text";
    case CellKind::Bool: return "bool";
    case CellKind::Error: return "error";
    case CellKind::Number: break;
    }
    // Dates are stored as numbers, so only the cell's xf tells them apart. An xf beyond the table
    // counts as a plain number.
    return c.xf < book.xfIsDate.size() && book.xfIsDate[c.xf] ? "date" : "number";
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xlsbook-cat FILE\n");
        return 2;
    }
    std::string path;
    // The path is handed on in CP932; an argument that can't be converted is tried with its bytes
    // as given.
    if (!rukht::Utf8ToCp932(argv[1], &path)) path = argv[1];
    Book book;
    Failure failure;
    if (!LoadBookFile(path.c_str(), &book, &failure)) {
        std::fprintf(stderr, "xlsbook-cat: %s (%d)\n", Utf8(failure.message).c_str(), failure.code);
        return 1;
    }
    std::printf("book %s\n", book.version == BiffVersion::Biff8 ? "excel97" : "excel95");
    for (size_t s = 0; s < book.sheets.size(); ++s) {
        const Sheet &sheet = book.sheets[s];
        std::printf("sheet %zu %s%s\n", s, Utf8(sheet.name).c_str(),
                    sheet.kind == SheetKind::Worksheet ? "" : " (not a worksheet)");
        // Tabs separate position, type and text, so a formula in column 1, row 2 starts with B3
        // and then "formula number". The temporary strings live until printf returns, which keeps
        // their c_str() pointers valid.
        for (const Row &row : sheet.rows)
            for (const Cell &c : row.cells)
                std::printf("%s\t%s%s\t%s\n", CellName(c.column, row.number).c_str(),
                            IsFormulaCell(sheet, c) ? "formula " : "", KindName(book, c), CellUtf8(book, c).c_str());
    }
    return 0;
}
