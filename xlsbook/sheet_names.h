// Sheet names: the rules a name must keep (at most 31 characters, none of []:*?/\, not empty, not
// beginning or ending with an apostrophe, different from every other sheet's name without
// regard to case), and finding a sheet by name.
#pragma once

#include <string>

#include "xlsbook/workbook.h"

namespace xlsbook {

enum class NameCheck { Ok, Empty, TooLong, BadCharacter, Duplicate };

// `self` is the index of the sheet being named (its own name is no duplicate), -1 for none.
NameCheck CheckSheetName(const Book &book, const std::u16string &name, int self);
// Index of the sheet of that name (compared without regard to case), -1 when none.
int FindSheet(const Book &book, const std::u16string &name);

}  // namespace xlsbook
