// Tables of code page 932 and UTF-16 characters. The decoding table has a row for the single
// bytes and one for each lead byte, the encoding table a row for each 256 UTF-16 characters;
// a row is filled with the platform's conversion of each of its characters alone the first
// time one of them is met (some 200 conversions, a fraction of a millisecond), and read
// without a lock afterwards. Both conversions work a character at a time, so a text converts
// as its characters do. A character whose conversion is not one character on the other side
// sends the whole text through the platform's conversion, as does a row that another thread
// is filling at that moment. The tables are static (no heap), so a library that is unloaded
// leaves nothing behind.
#include "xlsbook/cp932_table.h"

#include <atomic>
#include <cstdint>

#include "platform/text_encoding.h"

namespace xlsbook {
namespace {

const char16_t kInvalid = 0xFFFF, kUnusualChar = 0xFFFE;  // decoding: no character; ask the platform
const uint16_t kNoForm = 0xFFFF, kUnusualCode = 0xFFFE;   // encoding: the same
const unsigned kSingleRow = 256;

enum RowState : uint8_t { kEmpty, kFilling, kReady };

char16_t g_decode[257][256];
std::atomic<uint8_t> g_decodeState[257];
uint16_t g_encode[256][256];  // a single byte as its value, a double-byte character as lead << 8 | trail
std::atomic<uint8_t> g_encodeState[256];

char16_t DecodeAlone(const std::string &bytes) {
    std::u16string one;
    if (!rukht::Cp932ToUtf16(bytes, &one)) return kInvalid;
    return one.size() == 1 && one[0] != kInvalid && one[0] != kUnusualChar ? one[0] : kUnusualChar;
}

void FillDecodeRow(unsigned row) {
    for (unsigned b = 0; b < 256; ++b) {
        if (row == kSingleRow) {
            g_decode[row][b] = DecodeAlone(std::string(1, static_cast<char>(b)));
        } else {
            // A byte that cannot follow the lead byte leaves it a broken character of its own.
            const char pair[2] = {static_cast<char>(row), static_cast<char>(b)};
            g_decode[row][b] = rukht::IsCp932TrailByte(static_cast<unsigned char>(b))
                                   ? DecodeAlone(std::string(pair, 2))
                                   : kInvalid;
        }
    }
}

void FillEncodeRow(unsigned row) {
    for (unsigned low = 0; low < 256; ++low) {
        const char16_t c = static_cast<char16_t>(row << 8 | low);
        uint16_t code = kNoForm;
        std::string bytes;
        // Halves of surrogate pairs stand for characters past U+FFFF, which code page 932 lacks.
        if ((c < 0xD800 || c > 0xDFFF) && rukht::Utf16ToCp932(std::u16string(1, c), &bytes)) {
            if (bytes.size() == 1) code = static_cast<unsigned char>(bytes[0]);
            else if (bytes.size() == 2 && rukht::IsCp932LeadByte(static_cast<unsigned char>(bytes[0])))
                code = static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                             static_cast<unsigned char>(bytes[1]));
            else code = kUnusualCode;
        }
        g_encode[row][low] = code;
    }
}

// True once the row may be read; false while another thread fills it.
template <typename Fill>
bool ReadyRow(std::atomic<uint8_t> &state, unsigned row, Fill fill) {
    if (state.load(std::memory_order_acquire) == kReady) return true;
    uint8_t expected = kEmpty;
    if (!state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) return expected == kReady;
    try {
        fill(row);
    } catch (...) {
        state.store(kEmpty, std::memory_order_release);
        throw;
    }
    state.store(kReady, std::memory_order_release);
    return true;
}

enum class Outcome { Done, Failed, AskPlatform };

Outcome DecodeByTable(std::string_view bytes, std::u16string *chars) {
    const char *p = bytes.data();
    const size_t n = bytes.size();
    chars->resize(n);  // never more characters than bytes
    char16_t *out = &(*chars)[0];
    size_t count = 0;
    Outcome outcome = Outcome::Done;
    for (size_t i = 0; i < n;) {
        const size_t length = rukht::Cp932CharacterLength(p, i, n);
        const unsigned row = length == 1 ? kSingleRow : static_cast<unsigned char>(p[i]);
        const unsigned column = static_cast<unsigned char>(p[i + length - 1]);
        if (!ReadyRow(g_decodeState[row], row, FillDecodeRow)) {
            outcome = Outcome::AskPlatform;
            break;
        }
        const char16_t c = g_decode[row][column];
        if (c == kUnusualChar || c == kInvalid) {
            outcome = c == kInvalid ? Outcome::Failed : Outcome::AskPlatform;
            break;
        }
        out[count++] = c;
        i += length;
    }
    chars->resize(count);
    return outcome;
}

Outcome EncodeByTable(std::u16string_view chars, std::string *bytes, bool lossy) {
    for (char16_t c : chars) {
        const unsigned row = c >> 8;
        if (!ReadyRow(g_encodeState[row], row, FillEncodeRow)) return Outcome::AskPlatform;
        const uint16_t code = g_encode[row][c & 0xFF];
        if (code == kUnusualCode) return Outcome::AskPlatform;
        if (code == kNoForm) {
            if (!lossy) return Outcome::Failed;
            bytes->push_back('?');
        } else if (code < 0x100) {
            bytes->push_back(static_cast<char>(code));
        } else {
            bytes->push_back(static_cast<char>(code >> 8));
            bytes->push_back(static_cast<char>(code & 0xFF));
        }
    }
    return Outcome::Done;
}

}  // namespace

bool Cp932ToChars(std::string_view bytes, std::u16string *chars) {
    const Outcome outcome = DecodeByTable(bytes, chars);
    if (outcome != Outcome::AskPlatform) return outcome == Outcome::Done;
    return rukht::Cp932ToUtf16(std::string(bytes), chars);
}

bool CharsToCp932(std::u16string_view chars, std::string *bytes, bool lossy) {
    bytes->clear();
    bytes->reserve(chars.size() * 2);
    const Outcome outcome = EncodeByTable(chars, bytes, lossy);
    if (outcome != Outcome::AskPlatform) return outcome == Outcome::Done;
    const std::u16string whole(chars);
    if (rukht::Utf16ToCp932(whole, bytes)) return true;
    if (!lossy) return false;
    bytes->clear();
    std::string one;
    for (char16_t c : chars) *bytes += rukht::Utf16ToCp932(std::u16string(1, c), &one) ? one : std::string("?");
    return true;
}

}  // namespace xlsbook
