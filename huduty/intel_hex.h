// Intel HEX program files as the installer reads them: every record checked (start code,
// digits, length, type, checksum, the end-of-file record) before a byte goes to the terminal,
// and the data records gathered into runs of consecutive addresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hud {

// Bytes at consecutive addresses, as the terminal stores them.
struct HexRun {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

struct HexImage {
    std::vector<HexRun> runs;   // in file order; a record that continues the last run joins it
    uint32_t dataBytes = 0;     // sum of all runs
    uint32_t startAddress = 0;  // from a type 03 or 05 record, 0 without one
};

enum class HexError {
    None,
    StartCode,     // a line that does not begin with ':'
    Digits,        // a character that is no hexadecimal digit, or an odd number of them
    Length,        // the byte count disagrees with the record's size, or with its type
    Type,          // a record type other than 00 to 05
    Checksum,      // the record's bytes do not sum to 0 modulo 256
    MissingEnd,    // no end-of-file record
    AfterEnd,      // anything but blank lines after the end-of-file record
    AddressRange,  // data that runs past the 4 GiB address space
};

struct HexParseResult {
    HexError error = HexError::None;
    int line = 0;  // 1-based line of the error
};

// Parses the whole text of a .HEX file. Lines may end with CR LF or LF; blank lines are
// skipped. On an error `image` is left empty.
HexParseResult ParseIntelHex(const char *text, size_t length, HexImage *image);

const char *HexErrorText(HexError error);

}  // namespace hud
