// Helpers of the workbook library's tests: a private folder per test, whole files, and the
// independent programs (xlrd/xlwt through xls_probe.py, headless LibreOffice).
#pragma once

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace xlstest {

// The tests' TempFolder, with Path(name) for a file in it.
class TempDir : public rukht::testing::TempFolder {
  public:
    std::string Path(const std::string &name) const { return File(name); }
};

// The tests' whole files (support/temp_folder.h) under the names these tests use.
inline std::string ReadFileBytes(const std::string &path) { return rukht::testing::ReadBytes(path); }
inline void WriteFileBytes(const std::string &path, const std::string &bytes) {
    rukht::testing::WriteBytes(path, bytes);
}
// Runs a shell command; its standard output, or "" with *status set on failure.
std::string Run(const std::string &command, int *status = nullptr);
// Lines of `xls_probe.py ARGS` (UTF-8).
std::vector<std::string> Probe(const std::string &args);
// Converts each file to CSV files, one per sheet ("<stem>-<sheet>.csv" in outDir), with its
// own LibreOffice profile in `profileDir`. Text cells come quoted ("text") and every cell as its
// format shows it ("1,234.50", "2024/01/15"). True when soffice succeeded.
bool ConvertToCsv(const std::vector<std::string> &files, const std::string &outDir, const std::string &profileDir);
// Converts a file to another format by its extension ("xls", "ods").
bool ConvertTo(const std::string &file, const std::string &filter, const std::string &outDir,
               const std::string &profileDir);
std::vector<std::string> Lines(const std::string &text);
std::string Utf8(const std::string &cp932);
std::string Cp932(const std::string &utf8);

// The current book's cell as XlsGetStr gives it, and writing one (XlsPutValue or XlsPutStr).
std::string Get(int column, int row);
void Put(int column, int row, const char *text, bool asValue = true);

}  // namespace xlstest
