// Checking and finding sheet names, held as UTF-16.
#include "xlsbook/sheet_names.h"

#include "xlsbook/sheet_name_case.h"

#include <cstring>

namespace xlsbook {
namespace {

// Checks a proposed sheet name against the naming rules and finds a sheet by its name. Both walk
// the sheets in order with the same case-blind comparison, so a name that passes as no duplicate
// is one FindSheet would not find on another sheet.
bool SameName(const std::u16string &a, const std::u16string &b) { return SameSheetName(a, b); }

}  // namespace

NameCheck CheckSheetName(const Book &book, const std::u16string &name, int self) {
    if (name.empty()) return NameCheck::Empty;
    if (name.size() > static_cast<size_t>(kMaxSheetNameLength)) return NameCheck::TooLong;
    // Characters from 0x80 up are looked up as 'a', which is not in the list.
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
