// Text/CSV files and menu files as the record store of one transfer: opening for upload or
// download, counting the records, skipping the title row, writing and reading lines.
#pragma once

#include <cstdint>
#include <cstdio>

#include "RukHTCom.h"

namespace rukht {

// Room for a path and the name an overwriting upload gives the file beside it.
constexpr int kTextPathSize = 1280;

// How an upload knows where its file ends after the last record written whole: the point a
// record that is not written whole is cut back to.
enum class RecordsEnd : uint8_t {
    NotCut,    // a device or pipe: nothing is cut back
    Counted,   // a file this upload made: counted from its own writes, no system call a record
    Shared,    // an append: counted too; after a failed record the file's end is read back, and
               // lines another program appended meanwhile stay
    Measured,  // a file written as it stands that the stream cannot read back, or one written
               // in place: its size taken before each record
};

struct TextStore {
    FILE *file = nullptr;
    // Lines that may still be read as records; -1 for no limit. A menu's last line is its
    // barcode setting, never a record, whatever empty lines come before it.
    int32_t linesLeft = -1;
    // Download: the first line that holds a CR that is not its line end, 0 for none.
    int32_t crLine = 0;
    // Append: the file's last line has no line end, so the first record written starts one.
    bool startLine = false;
    // Upload: where the file ends after the last record written whole, and how that is known.
    RecordsEnd endKnown = RecordsEnd::NotCut;
    int64_t recordsEnd = 0;
    // Overwrite: the file the records replace, and the file beside it that holds them until
    // the upload ends. Both empty when the records go into the file itself.
    char target[kTextPathSize] = "";
    char beside[kTextPathSize] = "";
};

// Upload. csv.openmode 1 appends to the file (a last line without its line end gets one before
// the first record, so that the two never fuse). Otherwise the file is overwritten, but only when
// the upload ends well: the records go into a new file beside it (PartialFileName's), written
// and flushed record by record, which takes its place at TextCloseUpload. A device or pipe is
// written as it stands, and so is a file whose folder takes no new file (its old content then
// goes at once, as there is nowhere else to put the records).
bool TextOpenUpload(TextStore *store, const char *path, const CsvSet *csv);
// Writes the record's line and its line end in one write and flushes it, so a record is on
// disk before the terminal is told it was stored. False when it was not wholly written; the
// file is then cut back to the end of the record before it (in an append that another program
// wrote to meanwhile, to the end of the last whole line).
bool TextWriteRecord(TextStore *store, const char *record, const EditTbl *editTbl, const CsvSet *csv);

// Download of a text file: *total is its number of lines, less the title row when
// csv.withtitle has the bit 2 (the title row is then already read). False, with crLine set,
// when a line holds a CR that is not its line end (the wire ends a line at every CR).
bool TextOpenDownload(TextStore *store, const char *path, const CsvSet *csv, int32_t *total);
// Download of a menu file: *total is its number of lines less 1; the last line, without its
// line end, goes to barcodeLine (capacity bytes, cut to fit). Refused as TextOpenDownload.
bool MenuOpenDownload(TextStore *store, const char *path, int32_t *total, char *barcodeLine, int capacity);
// The next record of an open download store (see ReadLineRecord); 0 at its end.
int ReadStoreRecord(TextStore *store, char *out, int capacity, const EditTbl *editTbl, const CsvSet *csv);

// The name under which an overwriting upload keeps its records beside `target` until it ends:
// ".partial" before the extension of the file name ("STOCK.CSV" gives "STOCK.partial.CSV",
// "LIST" gives "LIST.partial"); attempt 2, 3 ... add "-2", "-3" ... ("STOCK.partial-2.CSV") for
// when that name is taken by the records of an earlier upload. False when it does not fit.
bool PartialFileName(const char *target, int attempt, char *out, int capacity);

enum class UploadClose {
    InPlace,      // the records are in the file the upload was for (or there were none)
    KeptBeside,   // the upload did not end well: the target is as it was, the records are in store->beside
    NotReplaced,  // it ended well, but the file beside could not take the target's place: the
                  // records are in store->beside, the target is as it was
};
// Closes an upload's file. complete: the upload ended well, and an overwrite's file beside
// then replaces the target. Otherwise the target is left as it was; the file beside is kept
// when it holds records and removed when it holds none.
UploadClose TextCloseUpload(TextStore *store, bool complete);

// Closes the file when it is open, as an upload that did not end well; harmless otherwise.
void TextClose(TextStore *store);

}  // namespace rukht
