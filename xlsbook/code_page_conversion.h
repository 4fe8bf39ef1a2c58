// The conversions between a Windows code page and UTF-16 that the operating system provides:
// posix_code_page_conversion.cpp (iconv) here, MultiByteToWideChar and WideCharToMultiByte on
// Windows. Code pages are numbered as Windows numbers them (1252, 1251, 10000 ...).
#pragma once

#include <string>
#include <string_view>

namespace xlsbook {

// Bytes to UTF-16, U+FFFD for a byte sequence without a character. False when the code page
// is unknown here.
bool ConvertFromCodePage(unsigned codePage, std::string_view bytes, std::u16string *chars);
// UTF-16 to bytes; false when the code page is unknown here or a character has no form in it.
bool ConvertToCodePage(unsigned codePage, std::u16string_view chars, std::string *bytes);

}  // namespace xlsbook
