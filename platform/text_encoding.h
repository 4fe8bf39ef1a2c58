// Conversions between code page 932 (the library's text encoding) and the encodings of the
// world outside: UTF-8 for file names and terminals, UTF-16 for workbooks, and the other
// Windows code pages in which Excel 95 workbooks store their texts.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace rukht {

// Each returns false when the input is not valid in its encoding or has no equivalent;
// `out` then holds what could be converted.
bool Cp932ToUtf8(const std::string &in, std::string *out);
bool Utf8ToCp932(const std::string &in, std::string *out);
bool Cp932ToUtf16(const std::string &in, std::u16string *out);
bool Utf16ToCp932(const std::u16string &in, std::string *out);

// Texts in a Windows code page numbered as Windows numbers them (1252, 1251, 10000 ...) and
// UTF-16. Bytes that form no character become U+FFFD; false only when this machine does not
// know the code page (1200, UTF-16, is none of byte texts).
bool CodePageToUtf16(unsigned codePage, std::string_view bytes, std::u16string *out);
// False when the code page is unknown here or a character has no form in it.
bool Utf16ToCodePage(unsigned codePage, std::u16string_view chars, std::string *out);

// The first byte of a double-byte character of code page 932; the byte after it belongs to the
// same character, whatever ASCII character it may look like.
inline bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The bytes that can follow a lead byte in a double-byte character.
inline bool IsCp932TrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Stepping through and cutting code page 932 text: every place that looks at such text byte by
// byte does it with these, so that all of them agree on where a character ends.

// The bytes of the character that begins at text[at], of a text of `length` bytes: 2 for a lead
// byte followed by a byte that can end its character, otherwise 1 (a lead byte at the end of
// the text, or before a byte that cannot follow it, is a broken character of its own byte).
inline size_t Cp932CharacterLength(const char *text, size_t at, size_t length) {
    return at + 1 < length && IsCp932LeadByte(static_cast<unsigned char>(text[at])) &&
                   IsCp932TrailByte(static_cast<unsigned char>(text[at + 1]))
               ? 2
               : 1;
}

// The bytes of the longest start of the text that fits in `capacity` bytes and ends at a whole
// character. A lead byte never ends it: its second byte was cut off or never came, and left
// at the end it would swallow whatever byte comes after the text.
inline size_t Cp932WholeCharacters(const char *text, size_t length, size_t capacity) {
    const size_t limit = length < capacity ? length : capacity;
    size_t end = 0;
    while (end < limit) {
        const size_t step = Cp932CharacterLength(text, end, length);
        if (end + step > limit) break;
        if (end + step == limit && step == 1 && IsCp932LeadByte(static_cast<unsigned char>(text[end]))) break;
        end += step;
    }
    return end;
}

// Copies the longest start of the text that ends at a whole character and fits in `capacity`
// bytes with its NUL into `out`; returns the bytes copied (nothing is written for capacity 0).
inline size_t CopyCp932Text(const char *text, size_t length, char *out, size_t capacity) {
    if (out == nullptr || capacity == 0) return 0;
    const size_t n = Cp932WholeCharacters(text, length, capacity - 1);
    std::memmove(out, text, n);
    out[n] = '\0';
    return n;
}

// The first (or last) character of the text's `length` bytes that is one of the single-byte
// `characters` (such as "\\", "/", "@", ";", "}"), never the second byte of a double-byte
// character that happens to have the same value; nullptr when there is none.
inline const char *FindCp932Character(const char *text, size_t length, const char *characters) {
    for (size_t i = 0; i < length; i += Cp932CharacterLength(text, i, length))
        if (text[i] != '\0' && std::strchr(characters, text[i]) != nullptr) return text + i;
    return nullptr;
}
inline const char *FindLastCp932Character(const char *text, size_t length, const char *characters) {
    const char *last = nullptr;
    for (size_t i = 0; i < length; i += Cp932CharacterLength(text, i, length))
        if (text[i] != '\0' && std::strchr(characters, text[i]) != nullptr) last = text + i;
    return last;
}

// A path as the file system takes it: pure ASCII unchanged, otherwise converted from code
// page 932 (left as it is when it is not valid code page 932).
std::string NativePath(const char *cp932Path);

// Texts as the platform's ODBC drivers speak them (UTF-8 on POSIX, the system's ANSI code page
// on Windows, which the driver manager's ANSI calls and an ANSI driver such as the Access
// driver take). A query that is not valid code page 932, or that has a character the driver's
// code page lacks, is refused rather than passed on: the driver would read its bytes
// differently (a second byte such as '`' could end a quoted name).
bool DriverQueryText(const char *cp932, std::string *out);
// The connection string and the bound values: on POSIX as NativePath gives them; on Windows in
// the ANSI code page, unchanged where that is 932, refused (false) for a character it lacks.
bool DriverValueText(const char *cp932, std::string *out);
// A driver's text in code page 932; what cannot be converted is dropped from its end.
std::string LibraryTextOfDriver(const char *driverText);
// The encoding of the texts the two above exchange with drivers, which a database server
// must be told (its client encoding) to read them as the characters they are.
enum class DriverTextEncoding { Utf8, Cp932 };
DriverTextEncoding DriverTexts();

}  // namespace rukht
