// The writer of workbook streams. Divisions: numbers as RK, the cell table of a sheet, the
// globals with their sheet list and string table, the whole stream.
#include "xlsbook/biff_writer.h"

#include <cmath>
#include <cstring>

#include "xlsbook/biff_reader.h"
#include "xlsbook/biff_record.h"
#include "xlsbook/byte_order.h"
#include "xlsbook/code_page.h"
#include "xlsbook/shared_strings.h"

namespace xlsbook {

bool EncodeRk(double value, uint32_t *rk) {
    const double kLow = -536870912.0, kHigh = 536870911.0;
    if (value == std::floor(value) && value >= kLow && value <= kHigh) {
        *rk = (static_cast<uint32_t>(static_cast<int32_t>(value)) << 2) | 2;
        return true;
    }
    double hundred = value * 100;
    if (hundred == std::floor(hundred) && hundred >= kLow && hundred <= kHigh) {
        uint32_t candidate = (static_cast<uint32_t>(static_cast<int32_t>(hundred)) << 2) | 3;
        if (RkValue(candidate) == value) {
            *rk = candidate;
            return true;
        }
    }
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x3FFFFFFFFull) == 0) {
        *rk = static_cast<uint32_t>(bits >> 32);
        return true;
    }
    return false;
}

namespace {

const uint32_t kUnused = 0xFFFFFFFF;

// Which strings go into the string table, and in which order: those that cells use, in the
// order of first use. In a book whose cells were written one after the other that order is
// the pool's own, which needs no table of its own (two for every string otherwise).
class SstNumbering {
  public:
    explicit SstNumbering(const Book &book) {
        if (book.version != BiffVersion::Biff8) return;
        identity_ = InPoolOrder(book);
        if (identity_) return;
        index_.assign(book.strings.Count(), kUnused);
        references_ = 0;
        ForEachText(book, [&](uint32_t text) {
            ++references_;
            if (index_[text] == kUnused) {
                index_[text] = static_cast<uint32_t>(order_.size());
                order_.push_back(text);
            }
            return true;
        });
        count_ = static_cast<uint32_t>(order_.size());
    }
    uint32_t Count() const { return count_; }
    uint32_t References() const { return references_; }
    uint32_t Of(uint32_t poolIndex) const { return identity_ ? poolIndex : index_[poolIndex]; }
    uint32_t EntryAt(size_t k) const { return identity_ ? static_cast<uint32_t>(k) : order_[k]; }

  private:
    // The string of every plain text cell, in the order the cells are written, while `take`
    // returns true.
    template <typename Take>
    static bool ForEachText(const Book &book, Take take) {
        for (const Sheet &sheet : book.sheets)
            for (const Row &r : sheet.rows)
                for (const Cell &c : r.cells)
                    if (c.kind == CellKind::Text && c.formula == kNoFormula && c.text < book.strings.Count() &&
                        !take(c.text))
                        return false;
        return true;
    }
    // True when each cell's string is one met before or the pool's next one.
    bool InPoolOrder(const Book &book) {
        return ForEachText(book, [&](uint32_t text) {
            ++references_;
            if (text > count_) return false;
            if (text == count_) ++count_;
            return true;
        });
    }
    bool identity_ = false;
    uint32_t count_ = 0, references_ = 0;
    std::vector<uint32_t> index_, order_;
};

struct SheetWriter {
    const Book &book;
    const SstNumbering &sst;
    RecordOut *records;
    std::string *out;
    std::vector<bool> orphansLeft;
    std::vector<std::pair<uint32_t, uint32_t>> moved;  // old anchor, new anchor
    std::vector<uint32_t> rks;                         // of one MULRK, reused
    uint8_t scratch[8 + 6 * kMaxColumns + kMaxTextBytesBiff5];
    bool biff8() const { return book.version == BiffVersion::Biff8; }

    // Appends `n` bytes to be filled in place: cell records are written field by field into
    // them, without a capacity check for every byte.
    uint8_t *Grow(size_t n) {
        if (records->measuring() && n <= sizeof scratch) {  // only counted: written into `scratch`
            records->Skip(n);
            return scratch;
        }
        const size_t at = out->size();
        out->resize(at + n);
        return reinterpret_cast<uint8_t *>(&(*out)[at]);
    }
    static uint8_t *Set16(uint8_t *p, unsigned v) {
        p[0] = static_cast<uint8_t>(v & 0xFF);
        p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        return p + 2;
    }
    static uint8_t *Set32(uint8_t *p, uint32_t v) { return Set16(Set16(p, v & 0xFFFF), v >> 16); }

    void Header(uint16_t type, size_t size) { Set16(Set16(Grow(4), type), static_cast<unsigned>(size)); }
    // The record's header and the cell's row, column and XF; returns where the rest goes.
    uint8_t *CellStart(uint16_t type, size_t size, uint32_t row, const Cell &c) {
        uint8_t *p = Grow(4 + size);
        p = Set16(Set16(p, type), static_cast<unsigned>(size));
        return Set16(Set16(Set16(p, row), c.column), c.xf);
    }

    void Dimensions(const Sheet &sheet) {
        uint32_t firstRow = 0, lastRow = 0;
        unsigned firstColumn = kMaxColumns, lastColumn = 0;
        bool any = false;
        for (const Row &r : sheet.rows) {
            if (r.cells.empty()) continue;
            if (!any) firstRow = r.number;
            any = true;
            lastRow = r.number + 1;
            if (r.cells.front().column < firstColumn) firstColumn = r.cells.front().column;
            if (r.cells.back().column + 1u > lastColumn) lastColumn = r.cells.back().column + 1u;
        }
        if (!any) firstColumn = 0;
        Header(rec::Dimensions, biff8() ? 14 : 10);
        if (biff8()) {
            PutU32(out, firstRow);
            PutU32(out, lastRow);
        } else {
            PutU16(out, firstRow);
            PutU16(out, lastRow);
        }
        PutU16(out, firstColumn);
        PutU16(out, lastColumn);
        PutU16(out, 0);
    }

    static bool Plain(const Cell &c, CellKind kind) { return c.formula == kNoFormula && c.kind == kind; }

    // Blanks next to each other in one MULBLANK, likewise RK numbers in one MULRK.
    size_t Blanks(uint32_t row, const std::vector<Cell> &cells, size_t i) {
        size_t j = i;
        while (j + 1 < cells.size() && Plain(cells[j + 1], CellKind::Blank) &&
               cells[j + 1].column == cells[j].column + 1)
            ++j;
        if (j == i) {
            CellStart(rec::Blank, 6, row, cells[i]);
        } else {
            Header(rec::MulBlank, 6 + 2 * (j - i + 1));
            PutU16(out, row);
            PutU16(out, cells[i].column);
            for (size_t k = i; k <= j; ++k) PutU16(out, cells[k].xf);
            PutU16(out, cells[j].column);
        }
        return j + 1;
    }

    size_t Numbers(uint32_t row, const std::vector<Cell> &cells, size_t i) {
        uint32_t rk;
        if (!EncodeRk(cells[i].number, &rk)) {
            uint64_t bits;
            std::memcpy(&bits, &cells[i].number, sizeof bits);
            Set32(Set32(CellStart(rec::Number, 14, row, cells[i]), static_cast<uint32_t>(bits)),
                  static_cast<uint32_t>(bits >> 32));
            return i + 1;
        }
        rks.clear();
        rks.push_back(rk);
        size_t j = i;
        while (j + 1 < cells.size() && Plain(cells[j + 1], CellKind::Number) &&
               cells[j + 1].column == cells[j].column + 1 && EncodeRk(cells[j + 1].number, &rk)) {
            rks.push_back(rk);
            ++j;
        }
        if (j == i) {
            Set32(CellStart(rec::Rk, 10, row, cells[i]), rks[0]);
        } else {
            const size_t size = 6 + 6 * rks.size();
            uint8_t *p = Set16(Set16(Grow(4 + size), rec::MulRk), static_cast<unsigned>(size));
            p = Set16(Set16(p, row), cells[i].column);
            for (size_t k = 0; k < rks.size(); ++k) p = Set32(Set16(p, cells[i + k].xf), rks[k]);
            Set16(p, cells[j].column);
        }
        return j + 1;
    }

    void Text(uint32_t row, const Cell &c) {
        if (biff8()) {
            Set32(CellStart(rec::LabelSst, 10, row, c), sst.Of(c.text));
            return;
        }
        std::string_view bytes = book.strings.Get(c.text);
        if (bytes.size() > static_cast<size_t>(kMaxTextBytesBiff5)) bytes = bytes.substr(0, kMaxTextBytesBiff5);
        uint8_t *p = Set16(CellStart(rec::Label, 8 + bytes.size(), row, c), static_cast<unsigned>(bytes.size()));
        if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    }

    // A formula's records. A shared or array formula whose first cell was written over moves
    // behind the next formula that uses it; that cell becomes the formula's anchor: its range
    // starts there and the later cells' ptgExp tokens point there (readers find a shared
    // formula by the cell it follows).
    void Formula(const Sheet &sheet, const std::string &raw, uint32_t row, unsigned column) {
        int64_t anchor = FormulaAnchor(raw, book.version);
        if (anchor < 0 || (moved.empty() && sheet.orphaned.empty())) {
            *out += raw;
            return;
        }
        const uint32_t here = (row << 8) | column;
        for (auto &m : moved)
            if (m.first == anchor) return PatchedFormula(raw, m.second);
        for (size_t k = 0; k < sheet.orphaned.size(); ++k) {
            if (!orphansLeft[k] || sheet.orphaned[k].first != anchor) continue;
            orphansLeft[k] = false;
            moved.emplace_back(static_cast<uint32_t>(anchor), here);
            size_t first = 4 + GetU16(Bytes(raw) + 2);
            PatchedFormula(raw.substr(0, first), here);
            std::string records = sheet.orphaned[k].second;
            for (size_t at = 0; at + 4 + 6 <= records.size(); at += 4 + GetU16(Bytes(records) + at + 2)) {
                SetU16(&records, at + 4, row);  // first row and column of the range
                records[at + 8] = static_cast<char>(column);
            }
            *out += records;
            out->append(raw, first, std::string::npos);
            return;
        }
        *out += raw;
    }

    void PatchedFormula(const std::string &raw, uint32_t anchor) {
        size_t at = out->size() + 4 + 22;  // the ptgExp token that FormulaAnchor found
        *out += raw;
        SetU16(out, at + 1, anchor >> 8);
        if (biff8()) SetU16(out, at + 3, anchor & 0xFF);
        else (*out)[at + 3] = static_cast<char>(anchor & 0xFF);
    }

    void Cells(const Sheet &sheet, const Row &r) {
        const std::vector<Cell> &cells = r.cells;
        for (size_t i = 0; i < cells.size();) {
            const Cell &c = cells[i];
            if (c.formula != kNoFormula && c.formula < sheet.formulas.size()) {
                Formula(sheet, sheet.formulas[c.formula], r.number, c.column);
                ++i;
                continue;
            }
            switch (c.kind) {
            case CellKind::Blank: i = Blanks(r.number, cells, i); continue;
            case CellKind::Number: i = Numbers(r.number, cells, i); continue;
            case CellKind::Text: Text(r.number, c); break;
            case CellKind::Bool:
            case CellKind::Error: {
                uint8_t *p = CellStart(rec::BoolErr, 8, r.number, c);
                p[0] = c.code;
                p[1] = c.kind == CellKind::Error ? 1 : 0;
                break;
            }
            }
            ++i;
        }
    }

    void RowRecord(const Sheet &sheet, const Row &r) {
        std::string data(reinterpret_cast<const char *>(sheet.rowRecords[r.record].data()), 16);
        SetU16(&data, 0, r.number);
        if (!r.cells.empty()) {
            SetU16(&data, 2, r.cells.front().column);
            SetU16(&data, 4, r.cells.back().column + 1u);
        }
        AppendRecord(out, rec::Row, data);
    }

    // Rows in blocks of 32, each block's ROW records before its cells, as Excel orders them.
    // Only rows that had a ROW record get one: the others take the sheet's default height.
    void Write(const Sheet &sheet) {
        *out += sheet.head;
        records->Spill();
        if (sheet.kind != SheetKind::Worksheet) return;
        orphansLeft.assign(sheet.orphaned.size(), true);
        moved.clear();
        Dimensions(sheet);
        for (size_t begin = 0; begin < sheet.rows.size();) {
            uint32_t block = sheet.rows[begin].number / 32;
            size_t end = begin;
            while (end < sheet.rows.size() && sheet.rows[end].number / 32 == block) ++end;
            for (size_t i = begin; i < end; ++i)
                if (sheet.rows[i].hasRecord()) RowRecord(sheet, sheet.rows[i]);
            for (size_t i = begin; i < end; ++i) Cells(sheet, sheet.rows[i]);
            records->Spill();
            begin = end;
        }
        *out += sheet.tail;
        records->Spill();
    }
};

// The kept globals with the sheet count of the book's own SUPBOOK and TABID brought up to
// date (sheets may have been added); the two insertion points move with them.
bool HoldsRecord(const std::string &globals, uint16_t type) {
    RecordWalker w(globals, 0);
    Record r;
    while (w.Next(&r))
        if (r.type == type) return true;
    return false;
}

std::string PatchedGlobals(const Book &book, size_t *sheetListAt, size_t *sharedStringsAt) {
    std::string out;
    out.reserve(book.globals.size() + 2 * book.sheets.size());
    *sheetListAt = *sharedStringsAt = std::string::npos;
    // An Excel 95 book that declared no code page and now holds code page 932 text says so,
    // right after its BOF (before any text of the globals).
    bool addCodePage = book.version == BiffVersion::Biff5 && book.holdsCp932Text && book.codePage == kCodePage932 &&
                       !HoldsRecord(book.globals, rec::Codepage);
    RecordWalker w(book.globals, 0);
    Record r;
    for (;;) {
        size_t at = w.Position();
        if (at == book.sheetListAt && *sheetListAt == std::string::npos) *sheetListAt = out.size();
        if (at == book.sharedStringsAt && *sharedStringsAt == std::string::npos) *sharedStringsAt = out.size();
        if (!w.Next(&r)) break;
        size_t start = out.size();
        if (r.type == rec::TabId && book.version == BiffVersion::Biff8) {
            std::string ids;
            for (size_t i = 0; i < book.sheets.size(); ++i) PutU16(&ids, static_cast<unsigned>(i + 1));
            AppendRecord(&out, rec::TabId, ids);
            continue;
        }
        AppendRaw(&out, r);
        if (r.type == rec::SupBook && r.size == 4 && GetU16(r.data + 2) == 0x0401)
            SetU16(&out, start + 4, static_cast<unsigned>(book.sheets.size()));
        if (r.type == rec::Bof && addCodePage) {
            std::string codePage;
            PutU16(&codePage, kCodePage932);
            AppendRecord(&out, rec::Codepage, codePage);
            addCodePage = false;
        }
    }
    if (*sheetListAt == std::string::npos) *sheetListAt = out.size();
    if (*sharedStringsAt == std::string::npos || *sharedStringsAt < *sheetListAt) *sharedStringsAt = out.size();
    return out;
}

void AppendSheetEntry(std::string *out, const Book &book, const Sheet &sheet, uint32_t offset) {
    std::string data;
    PutU32(&data, offset);
    PutU8(&data, sheet.visibility);
    PutU8(&data, sheet.type);
    if (!sheet.storedName.empty()) {
        data += sheet.storedName;  // a name not changed keeps its bytes
    } else if (book.version == BiffVersion::Biff8) {
        AppendUnicodeString(&data, sheet.name, 1);
    } else {
        std::string bytes;
        EncodeBookText(book.codePage, sheet.name, &bytes);  // names are checked when they are set
        PutU8(&data, static_cast<unsigned>(bytes.size()));
        data += bytes;
    }
    AppendRecord(out, rec::BoundSheet, data);
}

}  // namespace

// The globals and the string table are planned once; the stream is then written twice: once
// without keeping its bytes, to learn where each sheet begins (the sheet list, which comes
// first, holds those offsets) and how long the whole is, then with them.
struct WorkbookStream::Plan {
    explicit Plan(const Book &book) : sst(book) { globals = PatchedGlobals(book, &sheetListAt, &sharedStringsAt); }
    SstNumbering sst;
    std::string globals;
    size_t sheetListAt = 0, sharedStringsAt = 0;
};

WorkbookStream::WorkbookStream(const Book &book) : book_(book), plan_(std::make_unique<Plan>(book)) {
    std::string scratch;
    RecordOut counted = RecordOut::Measuring(&scratch);
    sheetOffsets_.assign(book.sheets.size(), 0);
    Write(&counted, &sheetOffsets_);
    size_ = counted.Offset();
}

WorkbookStream::~WorkbookStream() = default;

bool WorkbookStream::WriteTo(RecordOut *out) const {
    Write(out, nullptr);
    return out->Flush();
}

// With `starts`, each sheet's offset is taken down there as it is reached.
void WorkbookStream::Write(RecordOut *records, std::vector<uint32_t> *starts) const {
    const Book &book = book_;
    const Plan &plan = *plan_;
    std::string *out = records->bytes();
    out->append(plan.globals, 0, plan.sheetListAt);
    for (size_t i = 0; i < book.sheets.size(); ++i) AppendSheetEntry(out, book, book.sheets[i], sheetOffsets_[i]);
    out->append(plan.globals, plan.sheetListAt, plan.sharedStringsAt - plan.sheetListAt);
    records->Spill();
    if (book.version == BiffVersion::Biff8)
        AppendSharedStrings(
            records, book.strings, plan.sst.Count(), [&](size_t k) { return plan.sst.EntryAt(k); },
            plan.sst.References());
    out->append(plan.globals, plan.sharedStringsAt, std::string::npos);
    AppendRecord(out, rec::Eof, nullptr, 0);
    records->Spill();
    for (size_t i = 0; i < book.sheets.size(); ++i) {
        if (starts != nullptr) (*starts)[i] = static_cast<uint32_t>(records->Offset());
        SheetWriter writer{book, plan.sst, records, out, {}, {}, {}, {}};
        writer.Write(book.sheets[i]);
    }
}

std::string WriteWorkbookStream(const Book &book) {
    const WorkbookStream stream(book);
    std::string out;
    out.reserve(static_cast<size_t>(stream.Size()));
    RecordOut records(&out);
    stream.WriteTo(&records);
    return out;
}

}  // namespace xlsbook
