// BIFF8 unicode strings and the shared string table.
#include "xlsbook/shared_strings.h"

#include "xlsbook/biff_record.h"
#include "xlsbook/byte_order.h"

namespace xlsbook {
namespace {

// Converts between UTF-16 text and BIFF8 strings. The pool holds each string as one unbroken
// entry: a 16-bit count, an option byte, optional sizes of formatting runs and phonetic data, the
// characters, then those data. On reading, SegmentReader hides the cuts between records and
// ReadSharedStrings rebuilds each string as such an entry. On writing, AppendSharedStrings takes
// entries from the pool, cuts them to fit the records and adds an index of their positions.
const uint8_t kHighByte = 0x01, kExtended = 0x04, kRich = 0x08;

// Reads bytes of a string table that is cut into record-sized segments.
class SegmentReader {
  public:
    explicit SegmentReader(const Segments &segments) : segments_(segments) {}
    bool AtEnd() {
        SkipEmpty();
        return index_ >= segments_.size();
    }
    // Looks without moving on, unlike AtEnd and Byte: ReadChars must notice a boundary before it
    // is crossed, because an option byte follows it.
    bool AtSegmentEnd() const { return index_ >= segments_.size() || at_ >= segments_[index_].second; }
    // Moves to the next segment when the current one is used up; false at the very end.
    bool SkipEmpty() {
        // A loop, since several empty segments may follow each other.
        while (index_ < segments_.size() && at_ >= segments_[index_].second) {
            ++index_;
            at_ = 0;
        }
        return index_ < segments_.size();
    }
    bool Byte(uint8_t *b) {
        if (!SkipEmpty()) return false;
        *b = segments_[index_].first[at_++];
        return true;
    }
    // Joins bytes across segments without expecting an option byte, which suits headers, runs and
    // phonetic data but not characters. With a null out the bytes are skipped; on failure out
    // keeps the part that was read.
    bool Read(size_t n, std::string *out) {
        while (n > 0) {
            if (!SkipEmpty()) return false;
            size_t part = segments_[index_].second - at_;
            if (part > n) part = n;
            if (out != nullptr) out->append(reinterpret_cast<const char *>(segments_[index_].first + at_), part);
            at_ += part;
            n -= part;
        }
        return true;
    }
    bool U16(uint16_t *v) {
        std::string b;
        if (!Read(2, &b)) return false;
        *v = GetU16(Bytes(b));
        return true;
    }
    bool U32(uint32_t *v) {
        std::string b;
        if (!Read(4, &b)) return false;
        *v = GetU32(Bytes(b));
        return true;
    }

  private:
    // Only a reference: the segments must outlive the reader.
    const Segments &segments_;
    size_t index_ = 0;
    // May equal the length of the current segment until the next SkipEmpty.
    size_t at_ = 0;
};

// The characters of one string; where a segment ends inside them, the next segment starts
// with a new option byte that says how wide the following characters are.
bool ReadChars(SegmentReader *r, uint32_t count, uint8_t flags, std::u16string *chars) {
    bool high = (flags & kHighByte) != 0;
    chars->clear();
    chars->reserve(count);
    while (chars->size() < count) {
        // Tested only while characters are still due, so a string that ends exactly with its
        // segment takes no option byte from the next. The width may change here: of 5 characters,
        // 3 can be stored in one byte each and the other 2, after the cut, in two.
        if (r->AtSegmentEnd()) {
            uint8_t option;
            if (!r->SkipEmpty() || !r->Byte(&option)) return false;
            high = (option & kHighByte) != 0;
        }
        uint8_t lo, hi = 0;
        if (!r->Byte(&lo)) return false;
        if (high) {
            if (r->AtSegmentEnd()) return false;  // a character is never split
            r->Byte(&hi);
        }
        chars->push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return true;
}

// A single character above 0xFF makes the whole string two bytes wide, as one option byte speaks
// for all of them.
bool AnyHigh(const std::u16string &chars) {
    for (char16_t c : chars)
        if (c > 0xFF) return true;
    return false;
}

void AppendChars(std::string *out, const std::u16string &chars, bool high) {
    for (char16_t c : chars) {
        out->push_back(static_cast<char>(c & 0xFF));
        if (high) out->push_back(static_cast<char>(c >> 8));
    }
}

// The parts of a stored entry.
struct EntryLayout {
    uint32_t count = 0;
    uint8_t flags = 0;
    // Count and option byte, the smallest header there is.
    size_t headerSize = 3;
    size_t charBytes = 1;
    size_t runBytes = 0;  // formatting runs, 4 bytes each
    size_t tailSize = 0;  // formatting runs and phonetic data
};

// Only measures the entry and copies nothing. False when the header or the characters would reach
// past its end.
bool ParseEntry(std::string_view e, EntryLayout *l) {
    if (e.size() < 3) return false;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(e.data());
    l->count = GetU16(p);
    l->flags = p[2];
    // A rich entry of 10 one-byte characters and 2 runs has a header of 3 + 2 = 5 bytes, then 10
    // bytes of characters and a tail of 8.
    l->headerSize = 3 + ((l->flags & kRich) ? 2 : 0) + ((l->flags & kExtended) ? 4 : 0);
    l->charBytes = (l->flags & kHighByte) ? 2 : 1;
    if (e.size() < l->headerSize + l->count * l->charBytes) return false;
    l->tailSize = e.size() - l->headerSize - l->count * l->charBytes;
    l->runBytes = (l->flags & kRich) ? 4u * GetU16(p + 3) : 0;
    // A run count too large for the tail is cut down to whole runs: with 10 bytes there, 8 count
    // as runs and 2 as other data.
    if (l->runBytes > l->tailSize) l->runBytes = l->tailSize / 4 * 4;
    return true;
}

}  // namespace

std::string EncodeUnicodeEntry(const std::u16string &chars) {
    std::string e;
    EncodeUnicodeEntry(chars, &e);
    return e;
}

// Overwrites the entry, so that one buffer can serve many texts. "AB" becomes 02 00 00 41 42. The
// count has 16 bits, so the caller must keep the text within 65535 units.
void EncodeUnicodeEntry(const std::u16string &chars, std::string *entry) {
    const bool high = AnyHigh(chars);
    entry->resize(3 + chars.size() * (high ? 2 : 1));
    // Valid for an empty text too, since the header alone takes 3 bytes.
    char *p = &(*entry)[0];
    p[0] = static_cast<char>(chars.size() & 0xFF);
    p[1] = static_cast<char>((chars.size() >> 8) & 0xFF);
    p[2] = static_cast<char>(high ? kHighByte : 0);
    p += 3;
    for (char16_t c : chars) {
        *p++ = static_cast<char>(c & 0xFF);
        if (high) *p++ = static_cast<char>(c >> 8);
    }
}

// Gives the characters alone; formatting runs and phonetic data are passed over. On failure chars
// is left as it was.
bool DecodeUnicodeEntry(std::string_view entry, std::u16string *chars) {
    EntryLayout l;
    if (!ParseEntry(entry, &l)) return false;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(entry.data()) + l.headerSize;
    chars->resize(l.count);
    for (uint32_t i = 0; i < l.count; ++i)
        (*chars)[i] = l.charBytes == 2 ? static_cast<char16_t>(GetU16(p + 2 * i)) : p[i];
    return true;
}

// For a string that lies whole in one buffer. The length field has 1 or 2 bytes, and the option
// byte comes right after it.
bool ReadUnicodeString(const uint8_t *p, size_t size, int lengthBytes, std::u16string *chars, size_t *used) {
    size_t at = static_cast<size_t>(lengthBytes) + 1;
    if (size < at) return false;
    uint32_t count = lengthBytes == 1 ? p[0] : GetU16(p);
    uint8_t flags = p[lengthBytes];
    uint16_t runs = 0;
    uint32_t extended = 0;
    if (flags & kRich) {
        if (size < at + 2) return false;
        runs = GetU16(p + at);
        at += 2;
    }
    if (flags & kExtended) {
        if (size < at + 4) return false;
        extended = GetU32(p + at);
        at += 4;
    }
    size_t width = (flags & kHighByte) ? 2 : 1;
    // The subtraction cannot wrap, because each step above has checked size before moving on.
    if ((size - at) / width < count) return false;
    chars->resize(count);
    for (uint32_t i = 0; i < count; ++i)
        (*chars)[i] = width == 2 ? static_cast<char16_t>(GetU16(p + at + 2 * i)) : p[at + i];
    at += count * width;
    // Runs and phonetic data that reach past the buffer are cut at its end, so used never exceeds
    // size and the caller can step forward by it.
    size_t tail = 4ull * runs + extended;
    *used = at + tail <= size ? at + tail : size;
    return true;
}

bool ReadContinuedString(const Segments &segments, std::u16string *chars) {
    SegmentReader r(segments);
    uint16_t count, runs;
    uint8_t flags;
    uint32_t extended;
    if (!r.U16(&count) || !r.Byte(&flags)) return false;
    // The two sizes are read just to get past them; the data they measure lie behind the
    // characters and stay unread.
    if ((flags & kRich) && !r.U16(&runs)) return false;
    if ((flags & kExtended) && !r.U32(&extended)) return false;
    return ReadChars(&r, count, flags, chars);
}

// Adds to what out already holds. With a one-byte length the text may have at most 255 characters.
void AppendUnicodeString(std::string *out, const std::u16string &chars, int lengthBytes) {
    bool high = AnyHigh(chars);
    if (lengthBytes == 1) PutU8(out, static_cast<unsigned>(chars.size()));
    else PutU16(out, static_cast<unsigned>(chars.size()));
    PutU8(out, high ? kHighByte : 0);
    AppendChars(out, chars, high);
}

// Gives poolIndex one pool number for each string in file order, so that a string's position in
// the table leads to its entry. It must come in empty, as its size counts the strings read so far.
bool ReadSharedStrings(const Segments &segments, StringPool *pool, std::vector<uint32_t> *poolIndex) {
    SegmentReader r(segments);
    uint32_t total, unique;
    if (!r.U32(&total) || !r.U32(&unique)) return false;
    std::u16string chars;
    std::string tail, entry;
    // Trust the records, not the count: some writers put a wrong unique count. Bytes after
    // the counted strings that make no whole string (padding, an empty record) are left, as
    // other readers leave them.
    while (!r.AtEnd()) {
        // Tells whether a broken string is an error or mere padding. With a unique count of 3 and
        // 2 stray bytes left, the call succeeds after 3 strings but fails after 2.
        const bool counted = poolIndex->size() >= unique;
        uint16_t count;
        uint8_t flags;
        uint16_t runs = 0;
        uint32_t extended = 0;
        if (!r.U16(&count) || !r.Byte(&flags)) return counted;
        if ((flags & kRich) && !r.U16(&runs)) return counted;
        if ((flags & kExtended) && !r.U32(&extended)) return counted;
        if (!ReadChars(&r, count, flags, &chars)) return counted;
        tail.clear();
        if (!r.Read(4ull * runs + extended, &tail)) return counted;
        // The width is chosen afresh from the characters, since the stored one can change at a
        // cut. A plain "abc" stored in two-byte form thus gives the same entry as
        // EncodeUnicodeEntry makes.
        bool high = AnyHigh(chars);
        entry.clear();
        PutU16(&entry, count);
        PutU8(&entry, (flags & (kRich | kExtended)) | (high ? kHighByte : 0));
        if (flags & kRich) PutU16(&entry, runs);
        if (flags & kExtended) PutU32(&entry, extended);
        AppendChars(&entry, chars, high);
        entry += tail;
        poolIndex->push_back(pool->Add(entry));
    }
    return true;
}

void AppendSharedStrings(std::string *out, const StringPool &pool, const std::vector<uint32_t> &order,
                         uint32_t references) {
    RecordOut records(out);
    AppendSharedStrings(
        &records, pool, order.size(), [&](size_t k) { return order[k]; }, references);
}

// Writes count strings, the i-th being the pool entry whose number entryAt(i) gives. References
// goes into the head as the total number of uses.
void AppendSharedStrings(RecordOut *records, const StringPool &pool, size_t count,
                         const std::function<uint32_t(size_t)> &entryAt, uint32_t references) {
    std::string *out = records->bytes();
    // Strings for each index entry: at least 8, and enough to keep the index within 128 entries.
    // For 2000 strings, 2000 / 128 + 1 = 16 gives 125 entries.
    const size_t bucket = count / 128 + 1 > 8 ? count / 128 + 1 : 8;
    std::vector<std::pair<uint32_t, uint16_t>> index;  // stream offset, offset in its record
    {
        ContinuedRecord sst(records, rec::Sst, kBiff8RecordLimit);
        std::string head;
        PutU32(&head, references);
        PutU32(&head, static_cast<uint32_t>(count));
        sst.Append(head.data(), head.size());
        for (size_t i = 0; i < count; ++i) {
            std::string_view e = pool.Get(entryAt(i));
            EntryLayout l;
            if (!ParseEntry(e, &l)) continue;  // entries are made by this library: always well formed
            // The header and the first character stay together in one record.
            if (sst.Room() < l.headerSize + (l.count ? l.charBytes : 0)) sst.NewContinue();
            // Noted after the possible change of record above, so that it points to where the
            // header really lands.
            if (i % bucket == 0)
                index.emplace_back(static_cast<uint32_t>(records->Offset()), static_cast<uint16_t>(sst.InRecord()));
            if (e.size() <= sst.Room()) {  // the common case: the whole entry fits in the record
                sst.Append(e.data(), e.size());
                continue;
            }
            sst.Append(e.data(), l.headerSize);
            const char *chars = e.data() + l.headerSize;
            size_t left = l.count;
            while (left > 0) {
                // A new record in the middle of the characters must begin with an option byte,
                // which ReadChars expects there; the width stays that of the entry.
                if (sst.Room() < l.charBytes) {
                    sst.NewContinue();
                    char option = static_cast<char>(l.flags & kHighByte);
                    sst.Append(&option, 1);
                }
                // Whole characters only: 5 bytes of room take 2 two-byte characters, and the odd
                // byte stays unused.
                size_t fit = sst.Room() / l.charBytes;
                if (fit > left) fit = left;
                sst.Append(chars, fit * l.charBytes);
                chars += fit * l.charBytes;
                left -= fit;
            }
            // A formatting run is never split: readers take each one from a single record.
            for (size_t run = 0; run < l.runBytes; run += 4, chars += 4) {
                if (sst.Room() < 4) sst.NewContinue();
                sst.Append(chars, 4);
            }
            // What is left after the runs, such as phonetic data, goes on without an option byte,
            // just as Read takes it back.
            sst.Append(chars, l.tailSize - l.runBytes);
        }
    }
    std::string ext;
    PutU16(&ext, static_cast<unsigned>(bucket));
    for (auto &entry : index) {
        PutU32(&ext, entry.first);
        PutU16(&ext, entry.second);
        // Reserved; it fills each index entry up to 8 bytes.
        PutU16(&ext, 0);
    }
    AppendRecord(out, rec::ExtSst, ext);
    records->Spill();
}

}  // namespace xlsbook
