// Checking and finding sheet names; names are code page 932 bytes.
#include "xlsbook/sheet_names.h"

#include <cstring>

#include "platform/text_encoding.h"
#include "xlsbook/code_page.h"

namespace xlsbook {
namespace {

// Compares two code page 932 names, folding ASCII letters but never trail bytes.
bool SameName(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (rukht::Cp932CharacterLength(a.data(), i, a.size()) == 2) {
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

}  // namespace

NameCheck CheckSheetName(const Book &book, const std::string &name, int self) {
    if (name.empty()) return NameCheck::Empty;
    if (name.size() > static_cast<size_t>(kMaxSheetNameBytes)) return NameCheck::TooLong;
    std::u16string chars;
    if (!rukht::Cp932ToUtf16(name, &chars)) return NameCheck::BadCode;
    for (char16_t c : chars)
        if (c < 0x20 || std::strchr("[]:*?/\\", static_cast<int>(c < 0x80 ? c : 'a')) != nullptr)
            return NameCheck::BadCharacter;
    if (name.front() == '\'' || name.back() == '\'') return NameCheck::BadCharacter;
    for (size_t i = 0; i < book.sheets.size(); ++i)
        if (static_cast<int>(i) != self && SameName(book.sheets[i].name, name)) return NameCheck::Duplicate;
    return NameCheck::Ok;
}

int FindSheet(const Book &book, const std::string &name) {
    for (size_t i = 0; i < book.sheets.size(); ++i)
        if (SameName(book.sheets[i].name, name)) return static_cast<int>(i);
    return -1;
}

}  // namespace xlsbook
