// Checking and finding sheet names, held as UTF-16.
#include "xlsbook/sheet_names.h"

#include <cstring>

namespace xlsbook {
namespace {

// The capital of a small letter of the scripts sheet names are written in: ASCII, Latin-1,
// Latin Extended-A, Greek, Cyrillic and the full-width Latin letters. Excel takes two names
// that differ only in case for one, so a book must not hold both.
char16_t FoldCase(char16_t c) {
    auto in = [c](char16_t first, char16_t last) { return c >= first && c <= last; };
    if (in(u'a', u'z') || (in(0xE0, 0xFE) && c != 0xF7) || (in(0x3B1, 0x3C9) && c != 0x3C2) ||
        in(0x430, 0x44F) || in(0xFF41, 0xFF5A))
        return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (in(0x450, 0x45F)) return static_cast<char16_t>(c - 0x50);
    // Latin Extended-A pairs its letters: capital first, on even or (two runs) odd code points.
    const bool oddCapitals = in(0x139, 0x148) || in(0x179, 0x17E);
    if ((in(0x100, 0x137) || in(0x14A, 0x177)) && c % 2 == 1) return static_cast<char16_t>(c - 1);
    if (oddCapitals && c % 2 == 0) return static_cast<char16_t>(c - 1);
    return c;
}

// Two names compared without regard to case.
bool SameName(const std::u16string &a, const std::u16string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

}  // namespace

NameCheck CheckSheetName(const Book &book, const std::u16string &name, int self) {
    if (name.empty()) return NameCheck::Empty;
    if (name.size() > static_cast<size_t>(kMaxSheetNameLength)) return NameCheck::TooLong;
    for (char16_t c : name)
        if (c < 0x20 || std::strchr("[]:*?/\\", static_cast<int>(c < 0x80 ? c : 'a')) != nullptr)
            return NameCheck::BadCharacter;
    if (name.front() == u'\'' || name.back() == u'\'') return NameCheck::BadCharacter;
    for (size_t i = 0; i < book.sheets.size(); ++i)
        if (static_cast<int>(i) != self && SameName(book.sheets[i].name, name)) return NameCheck::Duplicate;
    return NameCheck::Ok;
}

int FindSheet(const Book &book, const std::u16string &name) {
    for (size_t i = 0; i < book.sheets.size(); ++i)
        if (SameName(book.sheets[i].name, name)) return static_cast<int>(i);
    return -1;
}

}  // namespace xlsbook
