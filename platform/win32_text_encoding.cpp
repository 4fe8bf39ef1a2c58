// Code page conversions through the system's tables (MultiByteToWideChar and back, code page
// 932 and UTF-8). Paths stay code page 932: the ANSI file functions take them as they are.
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

std::wstring Widen(const std::u16string &in) { return std::wstring(in.begin(), in.end()); }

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

std::string NativePath(const char *cp932Path) { return cp932Path ? cp932Path : ""; }

}  // namespace rukht
#endif
