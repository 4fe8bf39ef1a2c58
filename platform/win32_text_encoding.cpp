// Code page conversions through the system's tables (MultiByteToWideChar and back: code page
// 932, UTF-8 and the code pages of Excel 95 workbooks). Paths stay code page 932: the ANSI file functions take them as they are.
#if defined(_WIN32)
#include "platform/text_encoding.h"

#include <windows.h>

namespace rukht {
namespace {

constexpr UINT kCp932 = 932;

bool ToWide(UINT codePage, const std::string &in, std::wstring *out) {
    out->clear();
    if (in.empty()) return true;
    const int size = static_cast<int>(in.size());
    int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), size, nullptr, 0);
    if (n <= 0) {
        // What can be converted, with replacement characters for the rest.
        n = MultiByteToWideChar(codePage, 0, in.data(), size, nullptr, 0);
        if (n > 0) {
            out->resize(n);
            MultiByteToWideChar(codePage, 0, in.data(), size, &(*out)[0], n);
        }
        return false;
    }
    out->resize(n);
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), size, &(*out)[0], n);
    return true;
}

bool FromWide(UINT codePage, const std::wstring &in, std::string *out) {
    out->clear();
    if (in.empty()) return true;
    const int size = static_cast<int>(in.size());
    BOOL lossy = FALSE;
    // UTF-8 takes no default character; an unpaired surrogate is what fails there.
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL *lossyFlag = codePage == CP_UTF8 ? nullptr : &lossy;
    int n = WideCharToMultiByte(codePage, flags, in.data(), size, nullptr, 0, nullptr, lossyFlag);
    if (n <= 0) return false;
    out->resize(n);
    WideCharToMultiByte(codePage, flags, in.data(), size, &(*out)[0], n, nullptr, lossyFlag);
    return !lossy;
}

std::wstring Widen(std::u16string_view in) { return std::wstring(in.begin(), in.end()); }

// The system's number of a code page as workbooks number it; 0 for none of byte texts (UTF-16)
// and for one this system does not know.
UINT SystemCodePage(unsigned codePage) {
    UINT system = codePage;
    switch (codePage) {
    case 367: system = 20127; break;     // ASCII
    case 32768: system = 10000; break;   // Apple Roman
    case 32769: system = 1252; break;    // Windows Latin as old workbooks number it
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

bool Utf16ToCp932(const std::u16string &in, std::string *out) {
    return FromWide(kCp932, Widen(in), out);
}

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

// The ANSI functions of the driver manager take and give code page 932 as it stands.
bool DriverQueryText(const char *cp932, std::string *out) {
    out->assign(cp932);
    return true;
}

std::string LibraryTextOfDriver(const char *driverText) { return driverText; }

DriverTextEncoding DriverTexts() { return DriverTextEncoding::Cp932; }

}  // namespace rukht
#endif
