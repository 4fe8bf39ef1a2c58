// One serve job's upload: its settings file loaded for the port, and the run of the upload
// export that the settings' file type names, into a file the worker chooses.
//
// The worker calls the exports itself rather than running the settings as a configured run:
// the file a transfer writes must be the worker's own (a staging file it files under a name
// of its own afterwards), whatever the settings' file name and append mode say.
#pragma once

#include <cstdint>
#include <string>

#include "RukHTCom.h"
#include "serve/serve_jobs.h"

namespace rukht::cli {

struct UploadJob {
    ComSetting setting{};
    const char *extension = "";  // of the store's files: ".CSV", ".XLS", ".MDB"
    std::string database;        // database store: the database file (code page 932)
    bool database_store() const { return setting.filetype == 32; }
};

// Loads the settings file for the job's port; false with *problem (UTF-8) when it is missing,
// unreadable, no upload job, or names a database file that does not exist. A relative
// workbook template is taken from the settings file's folder, a relative database file from
// the job's folder.
bool LoadUploadJob(const ServeJob &job, UploadJob *upload, std::string *problem);

// Runs the library's own parameter checks of the upload without touching the line or a file
// (they come before the line is opened); false with the library's message (UTF-8).
bool CheckUploadParameters(const ServeJob &job, UploadJob *upload, std::string *problem);

// Runs the upload on the job's port into `path` (code page 932), or into the database.
int32_t RunUploadJob(UploadJob *upload, const std::string &path);

}  // namespace rukht::cli
