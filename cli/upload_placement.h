// Where an upload writes, so that an existing file is never replaced unless --overwrite asks
// for it. A file named on the command line is checked before the transfer starts. A file the
// terminal names is known only during the transfer: the library then writes into a new hidden
// folder beside the target, and the file is moved into place afterwards, only when no file of
// that name is there (or --overwrite was given). UTF-8 files are converted on the way.
// Records the terminal got acknowledged for stay stored whatever happens: a file that cannot
// be put in place stays in the hidden folder, and the message says where.
#pragma once

#include <string>

#include "cli/transfer_options.h"

namespace rukht::cli {

class UploadPlacement {
  public:
    explicit UploadPlacement(const TransferOptions &options) : options_(options) {}

    // Decides the folder and file name for the library (code page 932). False with *error
    // when the named file exists and may not be replaced, or the hidden folder cannot be made.
    bool Prepare(std::string *folder, std::string *file, std::string *error);

    // After the transfer (`complete`: it ended well): moves or converts the file into place.
    // False with *error (the file and where its records are now) when it could not, and when
    // an upload that did not end well kept its records beside the target (the library's
    // STOCK.partial.CSV): that file goes beside the target too, never over another file, and
    // *error says where it is.
    bool Place(bool complete, std::string *error);

    // The files written, as the user sees them (UTF-8 paths).
    const std::string &placed() const { return placed_; }

  private:
    bool PlaceOne(const std::string &staged, const std::string &target, bool replace, std::string *error);

    const TransferOptions &options_;
    std::string staging_;  // the hidden folder; empty when the library writes in place
    std::string target_;   // the named target; empty: the terminal's name in folder_
    std::string folder_;   // the target folder
    std::string placed_;
};

// A path of the library (code page 932) as the file system takes it.
std::string NativePath(const std::string &cp932);

}  // namespace rukht::cli
