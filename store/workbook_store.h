// The Excel workbook store: the PC-side store of uploads and downloads whose file kind is 64.
// One workbook at a time (workbook_state.h), reached through the workbook library that
// BindWorkbookLibrary loads (workbook_library.h). Failures return false and leave their text
// in `message` (kStoreMessageSize bytes), which the engines post.
#pragma once

#include <cstdint>

#include "RukHTCom.h"
#include "store/record_store.h"
#include "store/workbook_library.h"
#include "store/workbook_state.h"

namespace rukht {

// ---- Upload -------------------------------------------------------------------------------

// Prepares the workbook at `path` for writing: from the template xls.tmplatename (found
// relative to `folder`) when one is named, else the existing workbook, else a new one.
bool OpenUploadBook(const char *path, const char *folder, const EditTbl *editTbl, const XlsSet *xls, char *message);
// Writes one record into the next row of its sheet; the record is split in place.
bool WriteBookRecord(char *record, const EditTbl *editTbl, const XlsSet *xls, char *message);

// Sheet names and column maps of an existing workbook or a template; the workbook is read and
// closed again.
bool ReadBookLayout(const char *book, const EditTbl *editTbl, const XlsSet *xls);
// The item names of an EditTbl with nametype 2 into the title row of sheet `sheet` (current).
bool WriteTitleRow(int sheet, const EditTbl *editTbl, const XlsSet *xls, char *message);

// ---- Download -----------------------------------------------------------------------------

// Opens the workbook at `path` for reading, builds the read map of its first sheet and counts
// its records into *total.
bool OpenDownloadBook(const char *path, const EditTbl *editTbl, const XlsSet *xls, int32_t *total, char *message);
// The next row as one comma-separated record (capacity bytes). Never fails: a cell that
// cannot be read gives an empty field.
bool ReadBookRecord(char *record, int capacity);
// True while rows counted by OpenDownloadBook are left to read.
bool BookRowsLeft();

void BuildReadColumns(const EditTbl *editTbl, const XlsSet *xls);
bool CountBookRows(int32_t *total, char *message);

// ---- Shared by both directions ------------------------------------------------------------

// Titles of row xls.titlerow - 1 of the current sheet, columns 0 to 29 until the first cell
// that cannot be read; returns how many were read.
constexpr int kTitleSize = 64;
int ReadTitleRow(const XlsSet *xls, char titles[kBookColumns][kTitleSize]);
// An item's name (edittbl.itname, 32 bytes, not necessarily terminated) equals the text.
bool ItemNameEquals(const EditTbl *editTbl, int item, const char *text);

}  // namespace rukht
