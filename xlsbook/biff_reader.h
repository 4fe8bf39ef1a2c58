// Reading a workbook stream (BIFF8 or BIFF5) into a Book: the globals kept as records, the
// string table, number formats, and each sheet's cells between its kept head and tail.
#pragma once

#include <string>

#include "xlsbook/stream_bytes.h"
#include "xlsbook/workbook.h"

namespace xlsbook {

enum class ReadStatus { Ok, NotWorkbook, Unsupported, Damaged, Encrypted };

// `detail` gets a short reason in code page 932 when the status is not Ok. The stream must
// outlive nothing: the book copies what it keeps.
ReadStatus ReadWorkbookStream(const std::string &stream, Book *book, const char **detail);
// The same for a stream read a window at a time, so that it is never in memory whole.
ReadStatus ReadWorkbookStream(StreamBytes *stream, Book *book, const char **detail);

// An RK number (the compact number form of RK and MULRK records).
double RkValue(uint32_t rk);

}  // namespace xlsbook
