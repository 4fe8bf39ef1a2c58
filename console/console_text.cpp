// Console conversions of the rukht program (iconv for code page 932, names of result codes).
#include "console/console_text.h"

#include <iconv.h>

#include <cstdio>

#include "RukHTCom.h"
#include "platform/text_encoding.h"

namespace rukht::cli {
namespace {

std::string Escaped(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

// Converts what iconv takes; a byte it refuses is escaped and skipped.
std::string Convert(const std::string &cp932, bool escapeControls) {
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    size_t i = 0;
    while (i < cp932.size()) {
        unsigned char byte = static_cast<unsigned char>(cp932[i]);
        if (byte < 0x20 || byte == 0x7F) {
            if (escapeControls) out += byte == '\r' ? "\\r" : byte == '\n' ? "\\n" : Escaped(byte);
            else out += static_cast<char>(byte);
            ++i;
            continue;
        }
        if (byte < 0x80 || cd == reinterpret_cast<iconv_t>(-1)) {
            out += byte < 0x80 ? std::string(1, static_cast<char>(byte)) : Escaped(byte);
            ++i;
            continue;
        }
        // One character: a lead byte and, for a double-byte character, its trail byte.
        const size_t length = rukht::Cp932CharacterLength(cp932.data(), i, cp932.size());
        char in[2] = {cp932[i], length == 2 ? cp932[i + 1] : '\0'};
        char converted[8];
        char *inPointer = in, *outPointer = converted;
        size_t inLeft = length, outLeft = sizeof converted;
        if (iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1)) {
            out += Escaped(byte);
            ++i;
            continue;
        }
        out.append(converted, outPointer);
        i += length;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return out;
}

}  // namespace

std::string ConsoleText(const std::string &cp932) { return Convert(cp932, false); }

std::string LineBytes(const std::string &bytes) { return Convert(bytes, true); }

std::string ResultName(int result) {
    const std::string name = RukHTResultName(result);
    if (name != "unknown result") return name;
    char text[16];
    std::snprintf(text, sizeof text, "%d", result);
    return text;
}

}  // namespace rukht::cli
