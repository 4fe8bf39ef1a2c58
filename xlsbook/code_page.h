// Code page 932 as the workbook library meets it: UTF-16 texts of a workbook turned into code
// page 932 even when a character has no form there (stepping through code page 932 text is
// platform/text_encoding.h).
#pragma once

#include <string>

#include "platform/text_encoding.h"

namespace xlsbook {

// Characters without a code page 932 form become "?".
std::string ToCp932Lossy(const std::u16string &chars);

}  // namespace xlsbook
