// Code page conversions through the system's tables (MultiByteToWideChar, WideCharToMultiByte),
// which know the code pages by their numbers; the few numbers old books use for others are
// mapped to the system's.
#if defined(_WIN32)
#include "xlsbook/code_page_conversion.h"

#include <windows.h>

namespace xlsbook {
namespace {

// 0 for no byte code page (UTF-16 itself).
UINT SystemCodePage(unsigned codePage) {
    switch (codePage) {
    case 367: return 20127;     // ASCII
    case 32768: return 10000;   // Apple Roman
    case 32769: return 1252;    // Windows Latin as old books number it
    case 1200: return 0;
    default: return codePage;
    }
}

}  // namespace

bool ConvertFromCodePage(unsigned codePage, std::string_view bytes, std::u16string *chars) {
    chars->clear();
    const UINT system = SystemCodePage(codePage);
    if (system == 0 || !IsValidCodePage(system)) return false;
    if (bytes.empty()) return true;
    const int size = static_cast<int>(bytes.size());
    // Without MB_ERR_INVALID_CHARS a byte sequence without a character becomes U+FFFD (or the
    // code page's default character).
    const int n = MultiByteToWideChar(system, 0, bytes.data(), size, nullptr, 0);
    if (n <= 0) return false;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(system, 0, bytes.data(), size, &wide[0], n);
    chars->assign(wide.begin(), wide.end());
    return true;
}

bool ConvertToCodePage(unsigned codePage, std::u16string_view chars, std::string *bytes) {
    bytes->clear();
    const UINT system = SystemCodePage(codePage);
    if (system == 0 || !IsValidCodePage(system)) return false;
    if (chars.empty()) return true;
    const std::wstring wide(chars.begin(), chars.end());
    const int size = static_cast<int>(wide.size());
    BOOL lossy = FALSE;
    // UTF-8 and UTF-7 take no default character; there an unpaired surrogate is what fails.
    const bool unicode = system == CP_UTF8 || system == CP_UTF7;
    const DWORD flags = system == CP_UTF8 ? WC_ERR_INVALID_CHARS : unicode ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL *lossyFlag = unicode ? nullptr : &lossy;
    const int n = WideCharToMultiByte(system, flags, wide.data(), size, nullptr, 0, nullptr, lossyFlag);
    if (n <= 0 || lossy) return false;
    bytes->resize(static_cast<size_t>(n));
    WideCharToMultiByte(system, flags, wide.data(), size, &(*bytes)[0], n, nullptr, lossyFlag);
    return true;
}

}  // namespace xlsbook
#endif
