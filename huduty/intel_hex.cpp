// Intel HEX parsing. A record is ":" LL AAAA TT data CC, all in hexadecimal digit pairs; the
// sum of every byte from LL to CC is 0 modulo 256. Addresses are widened by the extended
// segment (02) and extended linear (04) records.
#include "huduty/intel_hex.h"

namespace hud {
namespace {

enum RecordType : uint8_t {
    kData = 0x00,
    kEndOfFile = 0x01,
    kExtendedSegment = 0x02,
    kStartSegment = 0x03,
    kExtendedLinear = 0x04,
    kStartLinear = 0x05,
};

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of one record (after the ':'); the record is at most 5 + 255 bytes.
HexError DecodeRecord(const char *digits, size_t count, uint8_t *bytes, size_t *byteCount) {
    // Both size checks come before the loop writes, which is what keeps it inside the caller's
    // 260-byte buffer.
    if (count % 2 != 0) return HexError::Digits;
    if (count / 2 > 5 + 255) return HexError::Length;
    for (size_t i = 0; i < count; i += 2) {
        int high = DigitValue(digits[i]);
        int low = DigitValue(digits[i + 1]);
        if (high < 0 || low < 0) return HexError::Digits;
        bytes[i / 2] = static_cast<uint8_t>(high * 16 + low);
    }
    *byteCount = count / 2;
    return HexError::None;
}

// For ":00000001FF" the five bytes are 00 00 00 01 FF: the length byte equals 5 - 5, and the sum
// is 0x100, which is 0 in eight bits.
HexError CheckRecordShape(const uint8_t *bytes, size_t byteCount) {
    // The minimum is tested first, since byteCount - 5 would wrap around for a shorter record and
    // bytes[0] may not have been filled.
    if (byteCount < 5 || bytes[0] != byteCount - 5) return HexError::Length;
    uint8_t sum = 0;
    for (size_t i = 0; i < byteCount; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    if (sum != 0) return HexError::Checksum;
    uint8_t type = bytes[3];
    if (type > kStartLinear) return HexError::Type;
    // Data length required for each record type, indexed by type; -1 allows any. The type check
    // above keeps the index in range.
    static const int kFixedLength[] = {-1, 0, 2, 4, 2, 4};
    if (kFixedLength[type] >= 0 && bytes[0] != kFixedLength[type]) return HexError::Length;
    return HexError::None;
}

// Joins data that continues the last run, so 16 bytes at 0x100 followed by 16 at 0x110 make one
// run of 32. Only the last run is compared: runs stay in file order, and an address that jumps
// back starts a new one.
void AddData(HexImage *image, uint32_t address, const uint8_t *data, size_t length) {
    // Keeps empty runs out of the image.
    if (length == 0) return;
    if (!image->runs.empty()) {
        HexRun &last = image->runs.back();
        if (last.address + last.bytes.size() == address) {
            last.bytes.insert(last.bytes.end(), data, data + length);
            image->dataBytes += static_cast<uint32_t>(length);
            return;
        }
    }
    image->runs.push_back(HexRun{address, std::vector<uint8_t>(data, data + length)});
    image->dataBytes += static_cast<uint32_t>(length);
}

// Record fields hold the high byte first, unlike the low-first fields of the install packets.
uint32_t Word(const uint8_t *p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

}  // namespace

// Gives either a complete image or an empty one with the error and its line, counted from 1. Lines
// may end in LF or CR LF, and the last needs no line end.
HexParseResult ParseIntelHex(const char *text, size_t length, HexImage *image) {
    *image = HexImage{};
    HexParseResult result;
    // Added to the 16-bit address of every data record; it stays in force until the next 02 or 04
    // record replaces it.
    uint32_t base = 0;
    bool ended = false;
    size_t pos = 0;
    int lineNumber = 0;
    // Empties the image, so data gathered before the bad line cannot be used by mistake.
    auto fail = [&](HexError error) {
        *image = HexImage{};
        result.error = error;
        result.line = lineNumber;
        return result;
    };
    while (pos < length) {
        size_t end = pos;
        while (end < length && text[end] != '\n') ++end;
        size_t lineEnd = end;
        if (lineEnd > pos && text[lineEnd - 1] == '\r') --lineEnd;
        ++lineNumber;
        const char *line = text + pos;
        size_t lineLength = lineEnd - pos;
        pos = end + 1;
        // Empty lines are counted but otherwise ignored, even after the end record.
        if (lineLength == 0) continue;
        if (ended) return fail(HexError::AfterEnd);
        if (line[0] != ':') return fail(HexError::StartCode);

        uint8_t bytes[5 + 255];
        size_t byteCount = 0;
        HexError error = DecodeRecord(line + 1, lineLength - 1, bytes, &byteCount);
        if (error == HexError::None) error = CheckRecordShape(bytes, byteCount);
        if (error != HexError::None) return fail(error);

        const uint8_t *data = bytes + 4;
        switch (bytes[3]) {
        case kData: {
            uint32_t address = base + Word(bytes + 1);
            // The sum is taken in 64 bits so that it cannot wrap. Data may end exactly at the top:
            // 16 bytes at 0xFFFFFFF0 pass, 17 do not.
            if (address < base || static_cast<uint64_t>(address) + bytes[0] > 0x100000000ull)
                return fail(HexError::AddressRange);
            AddData(image, address, data, bytes[0]);
            break;
        }
        case kEndOfFile: ended = true; break;
        // A value of 0x1000 gives base 0x10000 here, and 0x10000000 in the linear record below.
        case kExtendedSegment: base = Word(data) << 4; break;
        case kExtendedLinear: base = Word(data) << 16; break;
        // Segment times 16 plus offset: 0x1234 and 0x0010 give 0x12350.
        case kStartSegment: image->startAddress = (Word(data) << 4) + Word(data + 2); break;
        case kStartLinear: image->startAddress = Word(data) << 16 | Word(data + 2); break;
        }
    }
    if (!ended) {
        ++lineNumber;
        return fail(HexError::MissingEnd);
    }
    return result;
}

// Returns string literals, which the caller must not free.
const char *HexErrorText(HexError error) {
    switch (error) {
    case HexError::None: return "no error";
    case HexError::StartCode: return "record does not start with ':'";
    case HexError::Digits: return "record holds a character that is no hexadecimal digit";
    case HexError::Length: return "record length disagrees with its contents or type";
    case HexError::Type: return "unknown record type";
    case HexError::Checksum: return "record checksum does not match";
    case HexError::MissingEnd: return "no end-of-file record";
    case HexError::AfterEnd: return "records after the end-of-file record";
    case HexError::AddressRange: return "data runs past the end of the address space";
    }
    return "unknown error";
}

}  // namespace hud
