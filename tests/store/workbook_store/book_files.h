// Test fixtures of the workbook store: a private folder per test, workbooks made by xlwt and
// read back by xlrd (independent programs, /usr/bin/python3), LibreOffice's own reading, and
// the settings records the store is given.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "RukHTCom.h"
#include "support/sim_port.h"

namespace rukht_test {

struct BookCell {
    char kind;          // 't' text, 'n' number, 'o' other
    std::string value;  // code page 932; numbers as written by Python (123, 1.5)
    std::string style;  // "b|General": bold flag, then the number format
};

struct BookDump {
    bool read = false;                                    // xlrd could open the file
    int biffVersion = 0;                                  // 80: Excel 97/2000, 50: Excel 95
    std::vector<std::string> sheets;                      // names in order
    std::map<std::tuple<int, int, int>, BookCell> cells;  // (sheet, row, column)

    // The cell, or kind 0 when it is empty.
    BookCell At(int sheet, int row, int column) const;
    // The texts of one row, columns 0 to `columns` - 1, "" for empty cells.
    std::vector<std::string> Row(int sheet, int row, int columns) const;
    // Non-empty cells of a sheet.
    int CellCount(int sheet) const;
};

// Reads the workbook with xlrd.
BookDump ReadBook(const std::string &path);

// Writes a workbook with xlwt from lines "S\tname" and "C\trow\tcol\tkind\tvalue[\tstyle]".
void MakeBook(const std::string &path, const std::vector<std::string> &lines);

// The first sheet as CSV (code page 932, LF line ends), converted by headless LibreOffice
// with a profile of its own below `folder`.
std::string ConvertWithLibreOffice(const std::string &path, const std::string &folder);

using rukht::testing::TempFolder;  // tests/support/sim_port.h

XlsSet MakeXlsSet(int spsheet = 1, int shselect = 1, int shselectitem = 1, int titlerow = 1, int startrow = 2);
// Item names (item k is names[k-1]), output order (0 appended when shorter than 30).
EditTbl MakeEditTbl(int nametype, const std::vector<std::string> &names, const std::vector<int> &order);

}  // namespace rukht_test
