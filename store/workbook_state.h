// The one workbook the Excel store keeps open (WorkbookState): where each record field goes,
// the sheets it knows and the next row of each sheet.
#pragma once

#include <cstdint>

namespace rukht {

constexpr int kBookSheets = 30;     // sheets the store can address
constexpr int kBookColumns = 30;    // columns per sheet, as many as a record has fields
constexpr int kSheetNameSize = 32;  // a sheet name of up to 31 bytes and its terminator

struct WorkbookState {
    // Upload: entry c of sheet s is the 1-based field written into column c (9999 none, 0
    // ends). Download: only sheet 0, entry k is the 1-based column that gives field k.
    int16_t columnMap[kBookSheets][kBookColumns];
    // Name the workbook gave a sheet, or the key the upload used for it; empty: not used yet,
    // its title row is still to be written.
    char sheetNames[kBookSheets][kSheetNameSize];
    int sheetCount;
    // 0-based row of each sheet's next record (a download uses the first).
    int nextRow[kBookSheets];
    // True from a successful OpenUploadBook to CloseBook: a workbook is open for writing, and
    // what was written lives only in the library until it is closed.
    bool writable;
    // Download: the 0-based row of the first record, and the records counted at the open.
    int firstRow;
    int rowTotal;
};

// The state of the one workbook of the running transfer.
WorkbookState &Book();

// The map 1, 2, ... 30: every field into the column of its number.
void SetNumberedMap(int sheet);
// The map of an output order (edittbl.out_itno), copied as it stands.
void SetOrderMap(int sheet, const int16_t order[kBookColumns]);

// Makes sheet 0 current and closes the workbook, which writes it to its file; harmless when
// no workbook is open or no library is bound. False, with a message, when a
// workbook open for writing could not be written: the records given to it are not kept.
bool CloseBook(char *message);

}  // namespace rukht
