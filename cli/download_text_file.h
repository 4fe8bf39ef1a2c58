// The CSV or menu file of a download, checked before anything is sent: a file that is not
// valid in its encoding (--encoding, code page 932 by default) is refused with the line
// where it goes wrong, instead of reaching the terminal as garbled text. A UTF-8 file is
// converted into a private temporary file in code page 932, removed afterwards.
#pragma once

#include <string>

#include "cli/transfer_options.h"

namespace rukht::cli {

class DownloadTextFile {
  public:
    explicit DownloadTextFile(const TransferOptions &options) : options_(options) {}
    ~DownloadTextFile();
    DownloadTextFile(const DownloadTextFile &) = delete;
    DownloadTextFile &operator=(const DownloadTextFile &) = delete;

    // The folder and file for the library (code page 932). False with *error when the file is
    // not valid in its encoding or cannot be converted. A file that cannot be read is left
    // for the library to report.
    bool Prepare(std::string *folder, std::string *file, std::string *error);

  private:
    const TransferOptions &options_;
    std::string converted_;  // the temporary file, when one was made
};

}  // namespace rukht::cli
