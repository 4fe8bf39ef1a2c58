// Text/CSV files and menu files as the record store of one transfer: opening for upload or
// download, counting the records, skipping the title row, writing and reading lines.
#pragma once

#include <cstdint>
#include <cstdio>

#include "RukHTCom.h"

namespace rukht {

struct TextStore {
    FILE *file = nullptr;
    // Lines that may still be read as records; -1 for no limit. A menu's last line is its
    // barcode setting, never a record, whatever empty lines come before it.
    int32_t linesLeft = -1;
};

// Upload: appends when csv.openmode is 1, otherwise creates or empties the file.
bool TextOpenUpload(TextStore *store, const char *path, const CsvSet *csv);
// Writes the record's line and its line end in one write and flushes it, so a record is on
// disk before the terminal is told it was stored. False when it was not wholly written; the
// file is then cut back to the end of the record before it.
bool TextWriteRecord(TextStore *store, const char *record, const EditTbl *editTbl,
                     const CsvSet *csv);

// Download of a text file: *total is its number of lines, less the title row when
// csv.withtitle has the bit 2 (the title row is then already read).
bool TextOpenDownload(TextStore *store, const char *path, const CsvSet *csv, int32_t *total);
// Download of a menu file: *total is its number of lines less 1; the last line, without its
// line end, goes to barcodeLine (capacity bytes, cut to fit).
bool MenuOpenDownload(TextStore *store, const char *path, int32_t *total, char *barcodeLine,
                      int capacity);
// The next record of an open download store (see ReadLineRecord); 0 at its end.
int ReadStoreRecord(TextStore *store, char *out, int capacity, const EditTbl *editTbl,
                    const CsvSet *csv);

// Closes the file when it is open; harmless otherwise.
void TextClose(TextStore *store);

}  // namespace rukht
