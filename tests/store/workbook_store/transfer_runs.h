// Excel transfers through the exports against the simulated terminal on a pseudo-terminal
// (COM1 of this test process), summed up for the tests: result, records, the last message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RukHTCom.h"

namespace rukht_test {

// COM1, 115200, direct cable, "VOL", checksum type 1, frames with sequence digits.
ComSet LineSettings();

struct UploadRun {
    int32_t result = 0;
    int32_t written = 0;                 // records stored (HTStatus.count)
    std::string message;                 // the last status message when the upload failed, else ""
    std::vector<std::string> hostLines;  // what the terminal received

    // The workbook was opened (no parameter, library, line or open failure).
    bool opened() const { return result != HTE_FILE && result != HTE_FAIL && result != HTE_OPEN; }
};

// The terminal announces "STOCK" and the number of records and sends them with sequence
// digits; the upload is given the folder of `path` (where templates are found as well) and
// its file name (none when `path` ends with "/").
UploadRun UploadOverLine(const std::string &path, const std::vector<std::string> &records, const EditTbl *editTbl,
                         const XlsSet &xls);

struct DownloadRun {
    int32_t result = 0;
    int32_t total = -1;
    std::vector<std::string> records;  // as the terminal stored them
    bool ended = false;                // the terminal acknowledged "END"
    std::string message;               // the last status message when it failed, else ""

    bool opened() const { return result != HTE_FILE && result != HTE_FAIL && result != HTE_OPEN; }
};

// The download is given an empty folder and the whole path, as the dialog front end does.
DownloadRun DownloadOverLine(const std::string &path, const EditTbl *editTbl, const XlsSet &xls);

// Points the store at the fault-injecting stand-in of the workbook library (libXlsFaulty.so)
// and makes calls of `entry` fail from the nth on; UseRealLibrary goes back.
void UseFaultyLibrary(const char *entry, long nth);
void UseRealLibrary();

}  // namespace rukht_test
