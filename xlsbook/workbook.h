// The open workbook in memory: its sheets and cells, the string table, and the original
// records that a rewrite keeps as they were (fonts, formats, XFs, column widths, names,
// formulas, merged cells ...). Written cells replace the cells they land on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xlsbook/compound_file.h"

namespace xlsbook {

enum class BiffVersion { Biff5, Biff8 };

const int kMaxColumns = 256;
const int kMaxRowsBiff8 = 65536;
const int kMaxRowsBiff5 = 16384;
const int kMaxSheets = 256;
const int kMaxSheetNameLength = 31;  // characters, and bytes of a name put through the entry points
const int kMaxTextCharsBiff8 = 32767;
const int kMaxTextBytesBiff5 = 255;
// The first cell XF of a standard workbook: 15 style XFs come before it.
const uint16_t kDefaultCellXf = 15;

inline int MaxRows(BiffVersion v) { return v == BiffVersion::Biff8 ? kMaxRowsBiff8 : kMaxRowsBiff5; }

enum class CellKind : uint8_t { Blank, Number, Text, Bool, Error };
const uint32_t kNoFormula = 0xFFFFFFFF;

// A formula cell keeps its original records (FORMULA and what follows it) in Sheet::formulas;
// kind and value then hold its cached result. A rich-text cell (RSTRING) keeps its record there
// too, so that its formatting runs are written back while the cell is not written over.
// 16 bytes, as a book of 65,536 rows of 256 cells holds millions of them: the kind says which
// member of the value is the cell's.
struct Cell {
    union {
        double number = 0;
        uint32_t text;  // index into Book::strings
        uint8_t code;   // boolean value or error code
    };
    uint32_t formula = kNoFormula;
    uint16_t xf = kDefaultCellXf;
    uint8_t column = 0;
    CellKind kind = CellKind::Blank;
};

const uint32_t kNoRowRecord = 0xFFFFFFFF;

struct Row {
    uint32_t number = 0;
    uint32_t record = kNoRowRecord;  // its original ROW record (height, format) in Sheet::rowRecords
    std::vector<Cell> cells;         // sorted by column
    bool hasRecord() const { return record != kNoRowRecord; }
};

enum class SheetKind : uint8_t { Worksheet, Other };

// A sheet substream is kept as head (BOF and the records before the cell table), the cells,
// and tail (the records after it, EOF included). Charts and modules are kept whole in head.
struct Sheet {
    std::u16string name;
    // The name as the file's sheet list held it (BIFF8 unicode string, BIFF5 bytes of the
    // book's code page): written back as it was while the sheet keeps its name. Empty for new
    // and renamed sheets.
    std::string storedName;
    uint8_t visibility = 0;
    uint8_t type = 0;
    SheetKind kind = SheetKind::Worksheet;
    std::string head;
    std::string tail;
    std::vector<Row> rows;  // sorted by number; only rows that hold cells or a ROW record
    std::vector<std::array<uint8_t, 16>> rowRecords;
    // Cells the last row written to holds: a new row makes room for as many at once, as rows
    // of a sheet are mostly alike.
    size_t cellsPerRow = 0;
    std::vector<std::string> formulas;
    // Shared and array formula records (SHRFMLA, ARRAY, TABLE) whose first cell was written
    // over: they move behind the next formula that refers to them. Key: row << 8 | column.
    std::vector<std::pair<uint32_t, std::string>> orphaned;
};

// Strings of the book, each stored once: BIFF8 entries are whole unicode strings as the SST
// holds them (with their formatting runs), BIFF5 entries bytes of the book's code page.
class StringPool {
  public:
    uint32_t Add(std::string_view entry);
    std::string_view Get(uint32_t index) const;
    // A book that is only read is never written: its strings need not be stored once only, and
    // a pool without the lookup table adds each entry anew (less memory, no hashing).
    void WithoutLookup() { lookup_ = false; }
    uint32_t Count() const { return static_cast<uint32_t>(starts_.size()); }
    size_t ByteSize() const { return size_; }

  private:
    size_t Find(std::string_view entry, uint32_t hash) const;
    void Grow();
    // The entries one after the other, in blocks that never move, so that a growing pool never
    // copies what it holds: an entry lies whole in one block. Block b takes the offsets from
    // b << 20 on (it holds up to 1 MB: the first ones less, a larger entry a block of its own
    // and the numbers of as many blocks as it spans), so an entry's block is its offset >> 20.
    std::vector<std::string> blocks_;
    size_t size_ = 0;  // bytes of all entries
    std::vector<uint32_t> starts_;
    // Open addressing: hash << 32 | (index + 1), 0 for an empty slot. The hash is kept so
    // that neither a probe nor a rehash has to touch the entries.
    std::vector<uint64_t> slots_;
    bool lookup_ = true;
};

struct Book {
    BiffVersion version = BiffVersion::Biff8;
    // The code page of BIFF5 texts (the CODEPAGE record; 932 when there is none).
    unsigned codePage = 932;
    // A text beyond ASCII went into a BIFF5 book of code page 932: the writer adds a CODEPAGE
    // record when the globals have none, so that other readers read its bytes as code page 932.
    bool holdsCp932Text = false;
    // Globals records without BOUNDSHEET, SST, EXTSST and EOF, which the writer makes anew:
    // the sheet list goes in at sheetListAt, the string table at sharedStringsAt.
    std::string globals;
    size_t sheetListAt = 0;
    size_t sharedStringsAt = 0;
    std::vector<Sheet> sheets;
    StringPool strings;
    std::vector<uint8_t> xfIsDate;  // per XF: its number format shows dates or times
    bool date1904 = false;
    uint16_t defaultXf = kDefaultCellXf;
    // The file's other streams and storages (properties, macros, embedded objects).
    std::vector<CompoundEntry> container;
};

const Cell *FindCell(const Sheet &sheet, int row, int column);
// Turns a formula or rich-text cell into a plain one (the caller sets its value), keeping the
// records of a shared or array formula that other cells still use.
void DropFormulaRecords(Sheet *sheet, Cell *cell, int row);
inline void DropFormula(Sheet *sheet, Cell *cell, int row) {
    if (cell->formula != kNoFormula) DropFormulaRecords(sheet, cell, row);
}
// True when the cell holds a formula (not only a kept rich-text record).
bool IsFormulaCell(const Sheet &sheet, const Cell &cell);
// The anchor (row << 8 | column) that a FORMULA record's ptgExp token refers to; -1 when
// there is none, also for records that are no FORMULA.
int64_t FormulaAnchor(const std::string &formula, BiffVersion version);
// The row of that number, made when absent.
Row *PutRow(Sheet *sheet, int row);
// The cell at (row, column), made as a blank with the book's default XF when absent.
Cell *PutCell(Sheet *sheet, int row, int column, uint16_t defaultXf);

}  // namespace xlsbook
