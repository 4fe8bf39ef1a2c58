// Cells of a sheet and the book's string pool.
#include "xlsbook/workbook.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "xlsbook/biff_record.h"
#include "xlsbook/byte_order.h"

namespace xlsbook {
namespace {

// Keeps a book's texts in a pool of append-only blocks and a sheet's cells in sorted rows. Add
// hashes a text, lets Find probe for an equal entry and stores the text only when there is none;
// Get cuts an entry out again from the start offsets. PutCell and FindCell both reach their row
// through LowerRow and rely on the order that inserting in place keeps. The remaining functions
// work on the raw records behind formula cells.
const unsigned kBlockShift = 20;
const size_t kBlock = size_t(1) << kBlockShift;

// Eight bytes at a time: the hash only places entries in the lookup table.
uint32_t HashBytes(std::string_view s) {
    // The length goes into the seed because the tail is padded with zeros: without it "a" and "a"
    // followed by a zero byte would hash alike.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    uint64_t w = 0;
    if (i < s.size()) std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * 0x94D049BB133111EBull;
    h ^= h >> 29;
    return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

// No length is stored: an entry ends where the next one starts or, when that start lies in another
// block, at the end of its own block. An index past the last entry gives an empty view.
std::string_view StringPool::Get(uint32_t index) const {
    if (index >= starts_.size()) return std::string_view();
    const uint32_t begin = starts_[index];
    const size_t block = begin >> kBlockShift;
    const size_t blockEnd = (block << kBlockShift) + blocks_[block].size();
    const uint32_t next = index + 1 < starts_.size() ? starts_[index + 1] : static_cast<uint32_t>(blockEnd);
    const size_t end = next >> kBlockShift == block ? next : blockEnd;
    return std::string_view(blocks_[block]).substr(begin - (block << kBlockShift), end - begin);
}

// Returns the slot of the equal entry or the empty slot where it belongs. The mask needs a
// power-of-two table size, and the loop ends only because Add keeps some slots empty.
size_t StringPool::Find(std::string_view entry, uint32_t hash) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        uint64_t slot = slots_[i];
        if (slot == 0) return i;
        if (static_cast<uint32_t>(slot >> 32) == hash && Get(static_cast<uint32_t>(slot) - 1) == entry) return i;
    }
}

void StringPool::Grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    size_t mask = slots_.size() - 1;
    for (uint64_t slot : old) {
        if (slot == 0) continue;
        // The old entries are all different, so the first empty slot will do without comparing
        // texts.
        size_t i = (slot >> 32) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

uint32_t StringPool::Add(std::string_view entry) {
    uint32_t hash = 0;
    size_t at = 0;
    if (lookup_) {
        // Growing comes before Find, since a rehash would make the slot number in `at` stale. A
        // table of 1024 slots grows when the 769th entry is about to go in.
        if ((starts_.size() + 1) * 4 > slots_.size() * 3) Grow();  // at most three slots in four taken
        hash = HashBytes(entry);
        at = Find(entry, hash);
        if (slots_[at] != 0) return static_cast<uint32_t>(slots_[at]) - 1;
    }
    if (blocks_.empty() || blocks_.back().size() + entry.size() > std::min(blocks_.back().capacity(), kBlock)) {
        // A new block after the last one and the numbers its entry spans. Small books get
        // small blocks: each new one as large as all before, up to 1 MB.
        const size_t spanned = blocks_.empty() ? 0 : (blocks_.back().size() + kBlock - 1) / kBlock;
        // Empty strings stand in for the extra numbers a large entry spans: after 2.5 MB in block
        // 3, blocks 4 and 5 stay empty and the next entry starts in block 6.
        blocks_.resize(blocks_.size() + (spanned > 1 ? spanned - 1 : 0));
        const size_t room = size_ < 4096 ? 4096 : size_ < kBlock ? size_ : kBlock;
        blocks_.emplace_back().reserve(entry.size() > room ? entry.size() : room);
    }
    const size_t offset = ((blocks_.size() - 1) << kBlockShift) + blocks_.back().size();
    if (offset + entry.size() > 0xFFFFFFFFu) throw std::bad_alloc();  // past what 32-bit offsets reach
    starts_.push_back(static_cast<uint32_t>(offset));
    blocks_.back().append(entry.data(), entry.size());
    size_ += entry.size();
    // The size after the push is the new index plus one, so a taken slot is never 0.
    if (lookup_) slots_[at] = (static_cast<uint64_t>(hash) << 32) | starts_.size();
    return static_cast<uint32_t>(starts_.size() - 1);
}

// First row whose number is not below `row`, or the end. The two shortcuts spare the binary search
// when rows are added in rising order or have no gaps.
static std::vector<Row>::const_iterator LowerRow(const std::vector<Row> &rows, int row) {
    if (!rows.empty() && static_cast<int>(rows.back().number) < row) return rows.end();
    // Sheets without gaps above the row: the row's number is its index.
    if (row >= 0 && static_cast<size_t>(row) < rows.size() && static_cast<int>(rows[row].number) == row)
        return rows.begin() + row;
    return std::lower_bound(rows.begin(), rows.end(), row,
                            [](const Row &r, int n) { return static_cast<int>(r.number) < n; });
}

// Inserting moves the rows behind it and may reallocate, so row pointers obtained earlier must not
// be used afterwards.
Row *PutRow(Sheet *sheet, int row) {
    auto it = LowerRow(sheet->rows, row);
    if (it != sheet->rows.end() && static_cast<int>(it->number) == row) return &sheet->rows[it - sheet->rows.begin()];
    auto made = sheet->rows.insert(sheet->rows.begin() + (it - sheet->rows.begin()), Row());
    made->number = static_cast<uint32_t>(row);
    return &*made;
}

const Cell *FindCell(const Sheet &sheet, int row, int column) {
    auto r = LowerRow(sheet.rows, row);
    if (r == sheet.rows.end() || static_cast<int>(r->number) != row) return nullptr;
    const std::vector<Cell> &cells = r->cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Cell &c, int col) { return c.column < col; });
    return it != cells.end() && it->column == column ? &*it : nullptr;
}

// A cell already there comes back unchanged, with its value, XF and formula. The column must be 0
// to 255, as it is stored in one byte, and the pointer holds only until the row's cells change
// again.
Cell *PutCell(Sheet *sheet, int row, int column, uint16_t defaultXf) {
    std::vector<Cell> &cells = PutRow(sheet, row)->cells;
    if (cells.capacity() == 0) cells.reserve(sheet->cellsPerRow);
    Cell *cell;
    if (cells.empty() || cells.back().column < column) {  // the common case: left to right
        cell = &cells.emplace_back();
    } else {
        auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const Cell &c, int col) { return c.column < col; });
        if (it != cells.end() && it->column == column) return &*it;
        cell = &*cells.insert(it, Cell());
    }
    cell->column = static_cast<uint8_t>(column);
    cell->xf = defaultXf;
    sheet->cellsPerRow = cells.size();
    return cell;
}

void DropFormulaRecords(Sheet *sheet, Cell *cell, int row) {
    if (cell->formula < sheet->formulas.size()) {
        std::string &raw = sheet->formulas[cell->formula];
        std::string kept;
        RecordWalker w(raw, 0);
        Record r;
        bool first = true;
        while (w.Next(&r)) {
            // The first record is the cell's own and is dropped; of those after it, only the ones
            // other cells may refer to are kept.
            if (!first && (r.type == rec::SharedFormula || r.type == rec::Array || r.type == rec::Table))
                AppendRaw(&kept, r);
            first = false;
        }
        if (!kept.empty()) sheet->orphaned.emplace_back((static_cast<uint32_t>(row) << 8) | cell->column, kept);
        // The string is emptied and its memory freed, but its place stays, because other cells
        // hold indexes into the same vector.
        std::string().swap(raw);
    }
    cell->formula = kNoFormula;
}

bool IsFormulaCell(const Sheet &sheet, const Cell &cell) {
    // kNoFormula is larger than any index in use, so the range test covers cells without records
    // too.
    if (cell.formula >= sheet.formulas.size() || sheet.formulas[cell.formula].size() < 2) return false;
    const unsigned type = GetU16(Bytes(sheet.formulas[cell.formula]));
    return type == rec::Formula || type == rec::Formula4;
}

int64_t FormulaAnchor(const std::string &formula, BiffVersion version) {
    // FORMULA: header 4, row 2, column 2, XF 2, result 8, flags 2, chain 4, token size 2.
    const size_t tokens = 4 + 22;
    const size_t size = version == BiffVersion::Biff8 ? 5 : 4;  // ptgExp: row 2, column 2 (BIFF5: 1)
    // The token size lies just before the tokens, at bytes 24 and 25. A BIFF8 record must
    // therefore have at least 31 bytes, a BIFF5 one 30.
    if (formula.size() < tokens + size || GetU16(Bytes(formula) + tokens - 2) < size) return -1;
    const unsigned type = GetU16(Bytes(formula));
    if (type != rec::Formula && type != rec::Formula4) return -1;
    const uint8_t *p = Bytes(formula) + tokens;
    if (p[0] != 0x01) return -1;
    unsigned column = version == BiffVersion::Biff8 ? GetU16(p + 3) : p[3];
    // Built like the keys of Sheet::orphaned: BIFF8 token bytes 01 02 00 03 00 give row 2, column
    // 3, thus 2 * 256 + 3 = 515. The mask drops whatever the 16-bit column field holds above its
    // low byte.
    return (static_cast<int64_t>(GetU16(p + 1)) << 8) | (column & 0xFF);
}

}  // namespace xlsbook
