// Code page conversions through the system's tables (platform/win32_wide_text.h: code page 932,
// UTF-8 and the code pages of Excel 95 workbooks), and the texts of the ODBC drivers, which
// take the system's ANSI code page.
#if defined(_WIN32)
#include "platform/text_encoding.h"

#include <windows.h>

#include "platform/win32_wide_text.h"

namespace rukht {
namespace {

constexpr UINT kCp932 = 932;

std::wstring Widen(std::u16string_view in) { return std::wstring(in.begin(), in.end()); }

// The system's number of a code page as workbooks number it; 0 for none of byte texts (UTF-16)
// and for one this system does not know.
UINT SystemCodePage(unsigned codePage) {
    UINT system = codePage;
    switch (codePage) {
    case 367: system = 20127; break;    // ASCII
    case 32768: system = 10000; break;  // Apple Roman
    case 32769: system = 1252; break;   // Windows Latin as old workbooks number it
    case 1200:
    case 1201: return 0;
    default: break;
    }
    return IsValidCodePage(system) ? system : 0;
}

}  // namespace

bool Cp932ToUtf8(const std::string &in, std::string *out) {
    std::wstring wide;
    bool ok = ToWide(kCp932, in, &wide);
    return FromWide(CP_UTF8, wide, out) && ok;
}

bool Utf8ToCp932(const std::string &in, std::string *out) {
    std::wstring wide;
    bool ok = ToWide(CP_UTF8, in, &wide);
    return FromWide(kCp932, wide, out) && ok;
}

bool Cp932ToUtf16(const std::string &in, std::u16string *out) {
    std::wstring wide;
    bool ok = ToWide(kCp932, in, &wide);
    out->assign(wide.begin(), wide.end());
    return ok;
}

bool Utf16ToCp932(const std::u16string &in, std::string *out) { return FromWide(kCp932, Widen(in), out); }

bool CodePageToUtf16(unsigned codePage, std::string_view bytes, std::u16string *out) {
    out->clear();
    const UINT system = SystemCodePage(codePage);
    if (system == 0) return false;
    std::wstring wide;
    ToWide(system, std::string(bytes), &wide);  // bytes without a character are replaced
    out->assign(wide.begin(), wide.end());
    return true;
}

bool Utf16ToCodePage(unsigned codePage, std::u16string_view chars, std::string *out) {
    out->clear();
    const UINT system = SystemCodePage(codePage);
    return system != 0 && FromWide(system, Widen(chars), out);
}

std::string NativePath(const char *cp932Path) { return cp932Path ? cp932Path : ""; }

namespace {

bool IsAscii(const char *text) {
    for (; *text != '\0'; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    return true;
}

// Through UTF-16 into the ANSI code page; false for bytes that are not code page 932 and for
// characters the ANSI code page lacks (they would reach the driver as "?").
bool ToAnsiCodePage(const char *cp932, std::string *out) {
    std::wstring wide;
    const bool read = WideOfCp932(cp932, &wide);
    return FromWide(CP_ACP, wide, out) && read;
}

}  // namespace

bool DriverQueryText(const char *cp932, std::string *out) {
    if (IsAscii(cp932)) {
        out->assign(cp932);
        return true;
    }
    return ToAnsiCodePage(cp932, out);
}

// On a system whose ANSI code page is 932 the bytes go as they came (a broken character of a
// record is the driver's to store, as on any Japanese system).
bool DriverValueText(const char *cp932, std::string *out) {
    if (IsAscii(cp932) || GetACP() == kCp932) {
        out->assign(cp932);
        return true;
    }
    return ToAnsiCodePage(cp932, out);
}

std::string LibraryTextOfDriver(const char *driverText) {
    if (IsAscii(driverText) || GetACP() == kCp932) return driverText;
    std::wstring wide;
    ToWide(CP_ACP, driverText, &wide);
    return Cp932Text(wide);
}

DriverTextEncoding DriverTexts() { return DriverTextEncoding::Cp932; }

}  // namespace rukht
#endif
