// Code page text to UTF-16 and back through the system's tables (MultiByteToWideChar,
// WideCharToMultiByte), always with the code page named, never the system's ANSI one.
#if defined(_WIN32)
#include "platform/win32_wide_text.h"

#include <windows.h>

namespace rukht {
namespace {

constexpr UINT kCp932 = 932;

// A conversion that fails leaves the error of the call before it: a caller that reports the
// system's reason for a failed file call may convert texts in between.
class KeepLastError {
  public:
    KeepLastError() : error_(GetLastError()) {}
    ~KeepLastError() { SetLastError(error_); }

  private:
    DWORD error_;
};

}  // namespace

bool ToWide(unsigned codePage, std::string_view in, std::wstring *out) {
    KeepLastError kept;
    out->clear();
    if (in.empty()) return true;
    const int size = static_cast<int>(in.size());
    int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), size, nullptr, 0);
    if (n <= 0) {
        // What can be converted, with replacement characters for the rest.
        n = MultiByteToWideChar(codePage, 0, in.data(), size, nullptr, 0);
        if (n > 0) {
            out->resize(static_cast<size_t>(n));
            MultiByteToWideChar(codePage, 0, in.data(), size, &(*out)[0], n);
        }
        return false;
    }
    out->resize(static_cast<size_t>(n));
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(), size, &(*out)[0], n);
    return true;
}

bool FromWide(unsigned codePage, std::wstring_view in, std::string *out) {
    KeepLastError kept;
    out->clear();
    if (in.empty()) return true;
    const int size = static_cast<int>(in.size());
    BOOL lossy = FALSE;
    // UTF-8 takes no default character; an unpaired surrogate is what fails there.
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL *lossyFlag = codePage == CP_UTF8 ? nullptr : &lossy;
    int n = WideCharToMultiByte(codePage, flags, in.data(), size, nullptr, 0, nullptr, lossyFlag);
    if (n <= 0) return false;
    out->resize(static_cast<size_t>(n));
    WideCharToMultiByte(codePage, flags, in.data(), size, &(*out)[0], n, nullptr, lossyFlag);
    return !lossy;
}

bool WideOfCp932(const char *cp932, std::wstring *out) {
    return ToWide(kCp932, cp932 ? std::string_view(cp932) : std::string_view(), out);
}

std::wstring WideText(const char *cp932) {
    std::wstring wide;
    WideOfCp932(cp932, &wide);
    return wide;
}

bool Cp932OfWide(std::wstring_view wide, std::string *out) { return FromWide(kCp932, wide, out); }

std::string Cp932Text(std::wstring_view wide) {
    std::string cp932;
    Cp932OfWide(wide, &cp932);
    return cp932;
}

}  // namespace rukht
#endif
