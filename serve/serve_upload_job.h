// One serve job's upload: its settings file loaded for the port, checked and run through the
// library's job interface (RukHTCheckJob, RukHTRunJob), into a file the worker chooses.
//
// The job's own file in the place of the settings' file name: the file a transfer writes must be
// the worker's (a staging file it files under a name of its own afterwards), whatever the
// settings' file name and append mode say.
#pragma once

#include <cstdint>
#include <string>

#include "RukHTCom.h"
#include "serve/serve_jobs.h"

namespace rukht::cli {

struct UploadJob {
    ComSetting setting{};
    const char *extension = "";  // of the store's files: ".CSV", ".XLS", ".MDB"
    std::string database;        // database store: the database file (code page 932); unused with a data source
    bool database_store() const;
    bool data_source() const;  // a database store that names an ODBC data source (mdb.dsn)
};

// Loads the settings file for the job's port; false with *problem (UTF-8) when it is missing,
// unreadable, no upload job, or names a database file that does not exist (a job of a data
// source, mdb.dsn, needs none: the store does not use it). A relative workbook template is
// taken from the settings file's folder, a relative database file from the job's folder.
bool LoadUploadJob(const ServeJob &job, UploadJob *upload, std::string *problem);

// The library's check of the upload (RukHTCheckJob: its sub-records, its library, its file),
// without touching the line or a file; false with the library's message (UTF-8). A job's
// folder that is not there is the jobs file's check to report, not this one.
bool CheckUploadJob(const ServeJob &job, const UploadJob &upload, std::string *problem);

// Runs the upload on the job's port into `path` (code page 932), or into the database, with
// `report` (its size set) kept up to date as it goes.
int32_t RunUploadJob(const UploadJob &upload, const std::string &path, RukHTJobReport *report);

}  // namespace rukht::cli
