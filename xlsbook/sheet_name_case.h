// Sheet names compared as Excel compares them: without regard to the case of the letters of
// the scripts sheet names are written in (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic,
// the full-width Latin letters). A book must not hold two names that differ only in case, and
// a name of another case finds the sheet. Used by the workbook library and by the workbook
// store of RukHTCom, which picks sheets by name.
#pragma once

#include <string>

namespace xlsbook {

// The capital of a small letter of those scripts; any other character as it is.
inline char16_t FoldSheetNameCase(char16_t c) {
    auto in = [c](char16_t first, char16_t last) { return c >= first && c <= last; };
    if (in(u'a', u'z') || (in(0xE0, 0xFE) && c != 0xF7) || (in(0x3B1, 0x3C9) && c != 0x3C2) || in(0x430, 0x44F) ||
        in(0xFF41, 0xFF5A))
        return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (in(0x450, 0x45F)) return static_cast<char16_t>(c - 0x50);
    // Latin Extended-A pairs its letters: capital first, on even or (two runs) odd code points.
    const bool oddCapitals = in(0x139, 0x148) || in(0x179, 0x17E);
    if ((in(0x100, 0x137) || in(0x14A, 0x177)) && c % 2 == 1) return static_cast<char16_t>(c - 1);
    if (oddCapitals && c % 2 == 0) return static_cast<char16_t>(c - 1);
    return c;
}

inline bool SameSheetName(const std::u16string &a, const std::u16string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldSheetNameCase(a[i]) != FoldSheetNameCase(b[i])) return false;
    return true;
}

}  // namespace xlsbook
