// The file an upload job of a settings file writes (rukht run), guarded as rukht upload guards
// its own: an existing file is replaced only with --overwrite. The dialog asks before a run
// replaces a file; unattended there is nobody to ask, so the answer is no unless the command
// line said yes. A CSV job that appends adds to the file as it stands; a job that overwrites,
// and every workbook job, is refused before anything is sent when its file exists, and a file
// the terminal names is written into a hidden folder beside its place and moved in afterwards.
#pragma once

#include <string>

#include "RukHTCom.h"
#include "cli/transfer_options.h"
#include "cli/upload_placement.h"

namespace rukht::cli {

class RunUploadTarget {
  public:
    // `setting` (its file name already absolute) stays the caller's; Prepare may rewrite its
    // file name to the staging place.
    RunUploadTarget(ComSetting *setting, bool overwrite);

    // False with *error when the job's file exists and may not be replaced, or the staging
    // place cannot be made or named in the record. Nothing to do for other jobs.
    bool Prepare(std::string *error);

    // After the run (`complete`: it ended well): the staged file moved into place. False with
    // *error (where the records are now) when it could not be, or when they were kept beside.
    bool Place(bool complete, std::string *error);

  private:
    ComSetting *setting_;
    TransferOptions options_;
    UploadPlacement placement_;
    bool guarded_ = false;
};

}  // namespace rukht::cli
