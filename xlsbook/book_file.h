// Workbook files: loading a book from a file (the compound file, then its BIFF stream) and
// saving one, with the library's error code and message for every way it can fail.
#pragma once

#include <string>

#include "xlsbook/workbook.h"

namespace xlsbook {

struct Failure {
    int code = 0;
    std::string message;  // code page 932
};

// `readOnly`: the book will not be written (its strings then need no lookup table).
bool LoadBookFile(const char *path, Book *book, Failure *failure, bool readOnly = false);
bool SaveBookFile(const char *path, const Book &book, Failure *failure);
// The file exists and may be written (opened for update, nothing changed).
bool CanUpdateFile(const char *path, Failure *failure);

// Fills `failure` with a code and its message, with the detail appended in parentheses.
void Fail(Failure *failure, int code, const char *detail = nullptr);

}  // namespace xlsbook
