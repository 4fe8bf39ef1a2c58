// The records of a book made from nothing: globals with fonts, the standard 16 XFs and the
// Normal style, and empty sheets with default view settings. Sheets added to any book use
// the same sheet records.
#pragma once

#include <string>

#include "xlsbook/workbook.h"

namespace xlsbook {

void InitNewBook(Book *book, BiffVersion version, int sheets);
// Appends an empty worksheet of that name (default formatting: the book's default cell XF).
void AppendNewSheet(Book *book, const std::u16string &name);
// "SheetN" with the smallest N from the sheet count + 1 up that no sheet has yet.
std::u16string UnusedSheetName(const Book &book);

}  // namespace xlsbook
