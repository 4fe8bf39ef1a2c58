// The PC-side text files in the encoding the user keeps them in: whole-file conversions between
// UTF-8 and code page 932 (the library's and the terminal's), and the check that a file is
// valid in its encoding before anything of it is sent.
#pragma once

#include <string>

namespace rukht::cli {

// Converts `text` from the encoding `from` to `to` ("CP932", "UTF-8"). False when a part of it
// is not valid in `from` or has no form in `to`; *badLine is then its 1-based line.
bool ConvertText(const std::string &text, const char *from, const char *to, std::string *out, int *badLine);

}  // namespace rukht::cli
