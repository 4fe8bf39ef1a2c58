// Code page conversions through iconv, which names the code pages its own way.
#if !defined(_WIN32)
#include "xlsbook/code_page_conversion.h"

#include <errno.h>
#include <iconv.h>

#include <cstdio>

namespace xlsbook {
namespace {

// Converts text between a code page and UTF-16 through iconv. The code page number becomes an
// iconv name, a Converter holds the open descriptor for one call, and its Run does the work in
// both directions. The UTF-16 side is handled as little-endian bytes, so the result does not
// depend on the host's byte order. Reading puts U+FFFD in place of bad input and goes on, while
// writing gives up. An empty name, or one that iconv does not know, makes either direction return
// false.
std::string IconvName(unsigned codePage) {
    switch (codePage) {
    case 367: return "ASCII";
    case 10000:
    case 32768: return "MACINTOSH";  // Apple Roman
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    case 10079: return "MAC-IS";
    case 32769: return "CP1252";  // Windows Latin as old books number it
    case 1361: return "JOHAB";
    case 1200: return "";  // UTF-16 is no code page of byte texts
    default: break;
    }
    char name[16];
    std::snprintf(name, sizeof name, "CP%u", codePage);
    return name;
}

class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Open()) iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool Open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; an unconvertible sequence of `step` bytes becomes
    // `replacement`, or ends the conversion with false when there is none.
    bool Run(const char *in, size_t size, size_t step, const std::string *replacement, std::string *out) {
        out->clear();
        char buffer[1024];
        char *src = const_cast<char *>(in);
        while (size > 0) {
            char *dst = buffer;
            size_t room = sizeof buffer;
            size_t r = iconv(cd_, &src, &size, &dst, &room);
            out->append(buffer, static_cast<size_t>(dst - buffer));
            // E2BIG only means that the 1024-byte buffer is full. Its content is already in out,
            // so the loop goes on from the advanced src.
            if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
            if (replacement == nullptr) return false;
            *out += *replacement;
            size_t skip = size < step ? size : step;
            src += skip;
            size -= skip;
            // Returns the descriptor to its initial shift state, so that what follows the skipped
            // bytes is read afresh.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return true;
    }

private:
    iconv_t cd_;
};

}  // namespace

bool ConvertFromCodePage(unsigned codePage, std::string_view bytes, std::u16string *chars) {
    chars->clear();
    std::string name = IconvName(codePage);
    if (name.empty()) return false;
    Converter c("UTF-16LE", name.c_str());
    if (!c.Open()) return false;
    const std::string replacement("\xFD\xFF", 2);
    std::string wide;
    // A step of 1 replaces one bad byte at a time. With a replacement given, Run has no path to
    // false, so its result is not looked at.
    c.Run(bytes.data(), bytes.size(), 1, &replacement, &wide);
    chars->resize(wide.size() / 2);
    for (size_t i = 0; i < chars->size(); ++i)
        (*chars)[i] = static_cast<char16_t>(static_cast<unsigned char>(wide[2 * i]) |
                                            (static_cast<unsigned char>(wide[2 * i + 1]) << 8));
    return true;
}

bool ConvertToCodePage(unsigned codePage, std::u16string_view chars, std::string *bytes) {
    bytes->clear();
    std::string name = IconvName(codePage);
    if (name.empty()) return false;
    Converter c(name.c_str(), "UTF-16LE");
    if (!c.Open()) return false;
    std::string wide;
    wide.reserve(chars.size() * 2);
    for (char16_t ch : chars) {
        wide.push_back(static_cast<char>(ch & 0xFF));
        wide.push_back(static_cast<char>(ch >> 8));
    }
    // No replacement is passed: the first sequence iconv rejects gives false, and bytes then holds
    // only what was converted before it.
    return c.Run(wide.data(), wide.size(), 2, nullptr, bytes);
}

}  // namespace xlsbook
#endif
