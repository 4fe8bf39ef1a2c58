// BIFF records: the record types this library reads or writes, walking a stream record by
// record, and appending records (split into CONTINUE records past the version's size limit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "xlsbook/stream_bytes.h"

namespace xlsbook {

namespace rec {
enum : uint16_t {
    Formula = 0x0006,
    Eof = 0x000A,
    Note = 0x001C,
    Obj = 0x005D,
    MsoDrawing = 0x00EC,
    Txo = 0x01B6,
    CalcCount = 0x000C,
    CalcMode = 0x000D,
    Precision = 0x000E,
    RefMode = 0x000F,
    Delta = 0x0010,
    Iteration = 0x0011,
    Protect = 0x0012,
    Password = 0x0013,
    WindowProtect = 0x0019,
    FilePass = 0x002F,
    DateMode = 0x0022,
    PrintHeaders = 0x002A,
    PrintGridlines = 0x002B,
    Font = 0x0031,
    Continue = 0x003C,
    Window1 = 0x003D,
    Backup = 0x0040,
    Codepage = 0x0042,
    DefColWidth = 0x0055,
    WriteAccess = 0x005C,
    SaveRecalc = 0x005F,
    Guts = 0x0080,
    WsBool = 0x0081,
    GridSet = 0x0082,
    Country = 0x008C,
    HideObj = 0x008D,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    MulBlank = 0x00BE,
    Mms = 0x00C1,
    DbCell = 0x00D7,
    BookBool = 0x00DA,
    Xf = 0x00E0,
    InterfaceHdr = 0x00E1,
    InterfaceEnd = 0x00E2,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    ExtSst = 0x00FF,
    RString = 0x00D6,
    TabId = 0x013D,
    UsesElfs = 0x0160,
    Dsf = 0x0161,
    SupBook = 0x01AE,
    Dimensions = 0x0200,
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Row = 0x0208,
    Index = 0x020B,
    Array = 0x0221,
    DefaultRowHeight = 0x0225,
    Table = 0x0236,
    Window2 = 0x023E,
    Rk = 0x027E,
    Style = 0x0293,
    Formula4 = 0x0406,
    Format = 0x041E,
    SharedFormula = 0x04BC,
    Bof = 0x0809,
};
}  // namespace rec

// Largest data part of one record: 8224 bytes in BIFF8, 2080 in BIFF5.
const size_t kBiff8RecordLimit = 8224;
const size_t kBiff5RecordLimit = 2080;

struct Record {
    uint16_t type = 0;
    uint16_t size = 0;
    const uint8_t *data = nullptr;
    size_t offset = 0;  // of the record header in the stream
};

// Reads records one after another; Next() fails at the end and at a record whose length runs
// past the stream (Truncated() tells which).
class RecordWalker {
  public:
    RecordWalker(const std::string &stream, size_t at) : stream_(stream), at_(at) {}
    bool Next(Record *record);
    bool Truncated() const { return truncated_; }
    size_t Position() const { return at_; }
    // Type of the record after the current one, 0 when there is none.
    uint16_t PeekType() const;

  private:
    const std::string &stream_;
    size_t at_;
    bool truncated_ = false;
};

// Records read from bytes a window at a time, for a stream that need not be in memory whole.
// Next() fails as RecordWalker's does, and where the bytes cannot be read (Failed()). A
// record's data stays valid only until the next call of Next().
class WindowWalker {
  public:
    WindowWalker(StreamBytes *bytes, uint64_t at) : bytes_(bytes), at_(at) {}
    bool Next(Record *record);
    bool Truncated() const { return truncated_; }
    bool Failed() const { return failed_; }

  private:
    bool Have(size_t n);  // the bytes [at_, at_ + n) in the window
    StreamBytes *bytes_;
    std::string window_;
    uint64_t windowAt_ = 0;  // stream offset of window_[0]
    uint64_t at_;
    bool truncated_ = false, failed_ = false;
};

// Appends one record; `size` must not exceed the version's limit.
void AppendRecord(std::string *out, uint16_t type, const void *data, size_t size);
inline void AppendRecord(std::string *out, uint16_t type, const std::string &data) {
    AppendRecord(out, type, data.data(), data.size());
}
// Appends a whole record as it was read (header and data).
void AppendRaw(std::string *out, const Record &record);

// Where written records go. They gather in `bytes`; given a sink, what has gathered is passed
// on in pieces of some 256 KB whenever the writer stands between two records (Spill), so that a
// stream of many megabytes never has to be in memory whole. Without a sink everything stays
// in `bytes`. Offset() is the stream offset of the next byte either way.
class RecordOut {
  public:
    using Sink = std::function<bool(std::string_view bytes)>;
    explicit RecordOut(std::string *bytes, Sink sink = nullptr) : bytes_(bytes), sink_(std::move(sink)) {}
    // A stream that is only measured: writers may count bytes instead of writing them (Skip),
    // and what they write is dropped.
    static RecordOut Measuring(std::string *scratch) {
        RecordOut out(scratch, [](std::string_view) { return true; });
        out.measuring_ = true;
        return out;
    }
    bool measuring() const { return measuring_; }
    std::string *bytes() const { return bytes_; }
    uint64_t Offset() const { return passed_ + bytes_->size(); }
    // Bytes counted as written but not kept, while measuring.
    void Skip(size_t n) { passed_ += n; }
    // Only between two records: a record still open may be patched yet.
    void Spill() {
        if (sink_ && bytes_->size() >= kSpillBytes) Pass();
    }
    // Passes on the rest; false when the sink failed at any time.
    bool Flush() {
        if (sink_ && !bytes_->empty()) Pass();
        return ok_;
    }

  private:
    static const size_t kSpillBytes = 256 * 1024;
    void Pass() {
        ok_ = ok_ && sink_(*bytes_);
        passed_ += bytes_->size();
        bytes_->clear();
    }
    std::string *bytes_;
    Sink sink_;
    uint64_t passed_ = 0;
    bool ok_ = true;
    bool measuring_ = false;
};

// Writes a record whose data may exceed the limit: the first part under `type`, the rest in
// CONTINUE records. Callers that must choose the split points (strings) use NewContinue.
class ContinuedRecord {
  public:
    ContinuedRecord(std::string *out, uint16_t type, size_t limit);
    // The same into a RecordOut, which may pass on each record once it is full (and, while
    // only measuring, counts the data instead of keeping it).
    ContinuedRecord(RecordOut *out, uint16_t type, size_t limit);
    ~ContinuedRecord() { Finish(); }
    size_t Room() const { return limit_ - length_; }
    void NewContinue();
    // Appends bytes, continuing into new records wherever the current one is full.
    void Append(const void *data, size_t size);
    void Finish();
    // Where the next byte goes, counted from the start of the current record's header.
    size_t InRecord() const { return 4 + length_; }

  private:
    RecordOut *records_ = nullptr;
    std::string *out_;
    size_t limit_;
    size_t start_;       // of the current record's header in *out_
    size_t length_ = 0;  // of its data
    bool finished_ = false;
};

}  // namespace xlsbook
