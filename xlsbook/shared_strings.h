// BIFF8 unicode strings and the shared string table (SST) that holds a book's cell texts:
// decoding across CONTINUE records, writing with strings split where a record is full, and
// the EXTSST index that lets readers find every eighth string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xlsbook/biff_record.h"
#include "xlsbook/workbook.h"

namespace xlsbook {

// The data of a record and of its CONTINUE records, in order.
using Segments = std::vector<std::pair<const uint8_t *, size_t>>;

// A string table entry of plain characters: compressed (one byte a character) when every
// character is below 0x100, otherwise two bytes a character.
std::string EncodeUnicodeEntry(const std::u16string &chars);
void EncodeUnicodeEntry(const std::u16string &chars, std::string *entry);
// The characters of an entry (formatting runs and phonetic data are skipped).
bool DecodeUnicodeEntry(std::string_view entry, std::u16string *chars);

// A unicode string inside one record: a length of `lengthBytes` (1 or 2), the option byte,
// then the characters (runs and phonetic data skipped). `used` gets the bytes consumed.
bool ReadUnicodeString(const uint8_t *p, size_t size, int lengthBytes, std::u16string *chars, size_t *used);
// A string of a 2-byte length whose characters may run on from its record into CONTINUE
// records (each starting with a new option byte), as long STRING records of formula results do.
// False until the segments hold the whole string.
bool ReadContinuedString(const Segments &segments, std::u16string *chars);
// Appends such a string (always two bytes a character when needed, else compressed).
void AppendUnicodeString(std::string *out, const std::u16string &chars, int lengthBytes);

// Adds every string of the table to the pool; `poolIndex` maps SST index to pool index.
// Fails on a table that breaks off inside a string.
bool ReadSharedStrings(const Segments &segments, StringPool *pool, std::vector<uint32_t> *poolIndex);

// Appends SST (with CONTINUE records) and EXTSST for the pool entries in `order`; the globals
// begin at stream offset 0, so out->size() is the stream offset of what is appended.
void AppendSharedStrings(std::string *out, const StringPool &pool, const std::vector<uint32_t> &order,
                         uint32_t references);
// The same for `count` entries, the k-th of them pool entry entryAt(k), into a RecordOut.
void AppendSharedStrings(RecordOut *out, const StringPool &pool, size_t count,
                         const std::function<uint32_t(size_t)> &entryAt, uint32_t references);

}  // namespace xlsbook
