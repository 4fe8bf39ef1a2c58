// Cell values as text: numbers as Excel's General format shows them, dates and times for
// date-formatted numbers, booleans and errors as Excel names them, and the test of whether a
// text written by value is a number.
#pragma once

#include <cstdint>
#include <string>

#include "xlsbook/workbook.h"

namespace xlsbook {

// How a number format shows a number: flags of the parts it shows (0: a plain number).
// An elapsed-time format ("[h]:mm:ss", "[mm]:ss", "[s]") counts its first unit past the day:
// one of the kElapsed flags names that unit, and no date is shown.
enum DateParts : uint8_t {
    kShowsDate = 1,
    kShowsTime = 2,
    kShowsSeconds = 4,
    kElapsedHours = 8,
    kElapsedMinutes = 16,
    kElapsedSeconds = 32,
};
uint8_t BuiltinFormatParts(unsigned formatIndex);
// `code` is the format code with every non-ASCII character replaced by a blank. Keywords
// ("General", the letters of dates and times) count in any case.
uint8_t FormatCodeParts(const std::string &code);

// 15 significant digits, no trailing zeros or decimal point, exponent form as "1E+20".
std::string FormatGeneral(double value);
// "yyyy/m/d", "h:mm[:ss]" or both (elapsed time: "255:10[:10]", "15310:10", "918610"), from
// a serial date of the 1900 or 1904 date system; false for a number that is no date
// (negative, past the year 9999).
bool FormatSerialDate(double serial, bool date1904, uint8_t parts, std::string *out);
const char *ErrorText(uint8_t code);

// A decimal number, optionally signed, with fraction and exponent, blanks around it allowed.
// Texts of more than 15 significant digits are not numbers: as numbers they would lose digits.
bool ParseNumber(const char *text, double *value);

// The text of a cell in code page 932, as XlsGetStr returns it.
std::string CellText(const Book &book, const Cell &cell);
void CellText(const Book &book, const Cell &cell, std::string *text);
// A string pool entry as code page 932 (characters without a code page 932 form become "?").
std::string EntryText(const Book &book, uint32_t index);
// The same entry with every character as it is (UTF-16).
std::u16string EntryChars(const Book &book, uint32_t index);

}  // namespace xlsbook
