// Code page 932 and UTF-16 converted a character at a time through tables, each part of which
// the platform's own conversion fills the first time a character of it is met: a workbook's
// texts give the same characters as the platform gives them, at the cost of a table look-up.
#pragma once

#include <string>
#include <string_view>

namespace xlsbook {

// False when the text is not valid code page 932 (`chars` then holds the part before).
bool Cp932ToChars(std::string_view bytes, std::u16string *chars);
// False when a character has no code page 932 form; with `lossy`, such a character becomes
// "?" instead and the call succeeds.
bool CharsToCp932(std::u16string_view chars, std::string *bytes, bool lossy = false);

}  // namespace xlsbook
