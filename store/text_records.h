// The terminal form of a record (one line, at most 30 comma-separated unquoted items) and its
// conversion to and from the lines of text/CSV files.
#pragma once

#include <cstdint>
#include <cstdio>

#include "RukHTCom.h"

namespace rukht {

constexpr int kMaxItems = 30;
constexpr int16_t EmptyItem = 9999;

// References into a line split in place; items[k] is item k+1, null when the line lacks it.
struct FieldList {
    const char *items[kMaxItems];
    int count;  // items found (at least 1), may exceed kMaxItems
};

// Output order: up to 30 item numbers, the first 0 ends it (a full list has no 0).
struct OutputOrder {
    int16_t items[kMaxItems];
};

constexpr int kNoQuote = -1;

// Separator and quote character of a CsvSet; ',' and '"' when it is absent (null).
char SeparatorChar(const CsvSet *csv);
char QuoteChar(const CsvSet *csv);

// True when lines are stored exactly in the terminal form: no CsvSet, or csv.textsep 16.
bool IsVerbatim(const CsvSet *csv);

// Splits `line` in place at `separator`, honouring `quote` (kNoQuote for none). Items past the
// 30th are counted but dropped: the terminal holds no more.
int SplitFields(char *line, char separator, int quote, FieldList *fields);

// Joins into `out` (at most capacity-1 characters) in the given order.
void JoinFields(const FieldList &fields, const OutputOrder &order, char separator, int quote, char *out, int capacity);

// The order of an EditTbl when given, else 1..itemCount.
OutputOrder OrderFor(const EditTbl *editTbl, int itemCount);

// Upload: one terminal record into a file line without its line end.
void RecordToLine(const char *record, const EditTbl *editTbl, const CsvSet *csv, char *out, int capacity);

// Reads one line of a text file in the text mode of the library's files: at most 1023
// characters a piece (a longer line reads as several), line end (CR LF or LF) removed.
// `line` must hold 1024 bytes. False at the end of the file.
constexpr int kFileLineSize = 1024;
bool ReadFileLine(FILE *file, char *line);

// Download: the next line of the file as a terminal record (out holds capacity bytes).
// Returns 1 and the record, or 0 when the file has no further line.
int ReadLineRecord(FILE *file, int capacity, const EditTbl *editTbl, const CsvSet *csv, char *out);

}  // namespace rukht
