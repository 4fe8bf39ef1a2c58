// Texts as the library meets them: code page 932 at the entry points, UTF-16 inside (BIFF8
// stores UTF-16), and for Excel 95 books bytes of the code page that the book declares
// (stepping through code page 932 text is platform/text_encoding.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/text_encoding.h"

namespace xlsbook {

const unsigned kCodePage932 = 932;

// Characters without a code page 932 form become "?".
std::string ToCp932Lossy(const std::u16string &chars);

// The bytes of a text of a book in `codePage` as UTF-16. Bytes that form no character there
// become U+FFFD; a code page this machine does not know is read as Windows Latin (1252).
std::u16string DecodeBookText(unsigned codePage, std::string_view bytes);
// The text in `codePage`; false when a character has no form there (in a code page this
// machine does not know, only ASCII has).
bool EncodeBookText(unsigned codePage, const std::u16string &chars, std::string *bytes);
// A text of the book as code page 932, as the entry points give it.
std::string BookTextToCp932(unsigned codePage, std::string_view bytes);

}  // namespace xlsbook
