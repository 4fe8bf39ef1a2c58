// Code page conversions through iconv (glibc ships CP932 and the other Windows code pages).
#if !defined(_WIN32)
#include "platform/text_encoding.h"

#include <errno.h>
#include <iconv.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace rukht {
namespace {

// iconv_open loads a conversion's tables again whenever the conversion last opened was another
// one (some 30 microseconds, against half a microsecond for converting a short text), and
// reading an Excel 95 book's text alternates two conversions. So each thread keeps the
// descriptors it has opened, reset before each use, and closes them when it ends.
class OpenConversions {
  public:
    OpenConversions() = default;
    OpenConversions(const OpenConversions &) = delete;
    OpenConversions &operator=(const OpenConversions &) = delete;
    ~OpenConversions() {
        for (const Conversion &c : open_) iconv_close(c.cd);
    }
    // (iconv_t)-1 when iconv has no such conversion.
    iconv_t Get(const char *to, const char *from) {
        for (const Conversion &c : open_)
            if (c.to == to && c.from == from) {
                iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
                return c.cd;
            }
        iconv_t cd = iconv_open(to, from);
        if (cd != (iconv_t)-1) open_.push_back({to, from, cd});
        return cd;
    }

  private:
    struct Conversion {
        std::string to, from;
        iconv_t cd;
    };
    std::vector<Conversion> open_;
};

thread_local OpenConversions openConversions;

// Converts the whole input. An invalid or unconvertible sequence ends the conversion with
// false, or, given a `replacement`, becomes it in place of its first `step` bytes.
bool Convert(const char *to, const char *from, const char *in, size_t inBytes, std::string *out,
             const std::string *replacement = nullptr, size_t step = 1) {
    out->clear();
    iconv_t cd = openConversions.Get(to, from);
    if (cd == (iconv_t)-1) return false;
    bool ok = true;
    char buffer[1024];
    char *src = const_cast<char *>(in);
    while (inBytes > 0) {
        char *dst = buffer;
        size_t room = sizeof buffer;
        size_t r = iconv(cd, &src, &inBytes, &dst, &room);
        out->append(buffer, dst - buffer);
        if (r != (size_t)-1 || errno == E2BIG) continue;
        if (replacement == nullptr) {
            ok = false;
            break;
        }
        *out += *replacement;
        const size_t skip = inBytes < step ? inBytes : step;
        src += skip;
        inBytes -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return ok;
}

std::string Utf16LeBytes(std::u16string_view chars) {
    std::string bytes;
    bytes.reserve(chars.size() * 2);
    for (char16_t c : chars) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

void FromUtf16LeBytes(const std::string &bytes, std::u16string *out) {
    out->assign(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out->size(); ++i)
        (*out)[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                          (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
}

// iconv's name of a Windows code page; empty for one that holds no byte texts.
std::string IconvName(unsigned codePage) {
    switch (codePage) {
    case 367: return "ASCII";
    case 10000:
    case 32768: return "MACINTOSH";  // Apple Roman
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    case 10079: return "MAC-IS";
    case 32769: return "CP1252";  // Windows Latin as old workbooks number it
    case 1361: return "JOHAB";
    case 1200:
    case 1201: return "";  // UTF-16
    default: return "CP" + std::to_string(codePage);
    }
}

bool IsAscii(const char *s) {
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80) return false;
    return true;
}

}  // namespace

bool Cp932ToUtf8(const std::string &in, std::string *out) {
    return Convert("UTF-8", "CP932", in.data(), in.size(), out);
}

bool Utf8ToCp932(const std::string &in, std::string *out) {
    return Convert("CP932", "UTF-8", in.data(), in.size(), out);
}

bool Cp932ToUtf16(const std::string &in, std::u16string *out) {
    std::string bytes;
    bool ok = Convert("UTF-16LE", "CP932", in.data(), in.size(), &bytes);
    FromUtf16LeBytes(bytes, out);
    return ok;
}

bool Utf16ToCp932(const std::u16string &in, std::string *out) {
    const std::string bytes = Utf16LeBytes(in);
    return Convert("CP932", "UTF-16LE", bytes.data(), bytes.size(), out);
}

bool CodePageToUtf16(unsigned codePage, std::string_view bytes, std::u16string *out) {
    out->clear();
    const std::string name = IconvName(codePage);
    if (name.empty()) return false;
    const std::string replacement("\xFD\xFF", 2);  // U+FFFD
    std::string wide;
    if (!Convert("UTF-16LE", name.c_str(), bytes.data(), bytes.size(), &wide, &replacement, 1)) return false;
    FromUtf16LeBytes(wide, out);
    return true;
}

bool Utf16ToCodePage(unsigned codePage, std::u16string_view chars, std::string *out) {
    out->clear();
    const std::string name = IconvName(codePage);
    if (name.empty()) return false;
    const std::string bytes = Utf16LeBytes(chars);
    return Convert(name.c_str(), "UTF-16LE", bytes.data(), bytes.size(), out);
}

std::string NativePath(const char *cp932Path) {
    if (cp932Path == nullptr) return std::string();
    if (IsAscii(cp932Path)) return cp932Path;
    std::string utf8;
    if (Cp932ToUtf8(cp932Path, &utf8)) return utf8;
    return cp932Path;
}

bool DriverQueryText(const char *cp932, std::string *out) {
    if (IsAscii(cp932)) {
        out->assign(cp932);
        return true;
    }
    return Cp932ToUtf8(cp932, out);
}

bool DriverValueText(const char *cp932, std::string *out) {
    *out = NativePath(cp932);
    return true;
}

std::string LibraryTextOfDriver(const char *driverText) {
    std::string text;
    if (!Utf8ToCp932(driverText, &text) && text.empty()) text = driverText;
    return text;
}

DriverTextEncoding DriverTexts() { return DriverTextEncoding::Utf8; }

}  // namespace rukht
#endif
