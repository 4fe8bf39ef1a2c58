// Loading a serve job's settings, checking and running its upload.
#include "serve/serve_upload_job.h"

#include <cstring>
#include <filesystem>

#include "console/console_input.h"
#include "console/console_text.h"
#include "settings/setting_values.h"

namespace rukht::cli {
namespace {

namespace fs = std::filesystem;

const char *StoreExtension(int32_t filetype) {
    switch (filetype) {
    case kFileCsv: return ".CSV";
    case kFileMdb: return ".MDB";
    case kFileXls: return ".XLS";
    default: return nullptr;
    }
}

// A message of the library on one line, as the jobs file's problems are: a store's message puts
// the driver's diagnostic on lines of its own.
std::string OneLine(const std::string &text) {
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return line;
}

}  // namespace

bool UploadJob::database_store() const { return setting.filetype == kFileMdb; }

bool UploadJob::data_source() const { return database_store() && setting.mdb.dsn[0] != '\0'; }

bool LoadUploadJob(const ServeJob &job, UploadJob *upload, std::string *problem) {
    ComSetting &s = upload->setting;
    if (RukHTComSettingGet(ArgumentText(job.settings).c_str(), &s) != 0) {
        *problem = "cannot read the settings file " + job.settings;
        return false;
    }
    if (s.direct != kDirectionUpload) {
        *problem = job.settings + " is no upload job (direct " + std::to_string(s.direct) + ")";
        return false;
    }
    upload->extension = StoreExtension(s.filetype);
    if (upload->extension == nullptr) {
        *problem = job.settings + ": file type " + std::to_string(s.filetype) +
                   " is not uploaded (16 CSV, 32 database, 64 workbook)";
        return false;
    }
    s.comset.port = 1 << (job.port - 1);
    if (!AnchorPath(fs::path(job.settings).parent_path(), s.xls.tmplatename, sizeof s.xls.tmplatename)) {
        *problem = job.settings + ": the workbook template's path is too long";
        return false;
    }
    if (upload->data_source()) {
        // The data source is the store's target: a file name, if any, is not used.
        upload->database.clear();
    } else if (upload->database_store()) {
        char database[sizeof s.filename];
        std::memcpy(database, s.filename, sizeof database);
        if (database[0] == '\0' || s.foldfile == kFileNameIsFolder) {  // a folder: the terminal would name the database
            *problem = job.settings + " names no database file (filename is empty or a folder)";
            return false;
        }
        if (!AnchorPath(job.folder, database, sizeof database)) {
            *problem = job.settings + ": the database file's path is too long";
            return false;
        }
        upload->database = database;
        if (!fs::is_regular_file(ConsoleText(database))) {
            *problem = "the database file " + ConsoleText(database) + " does not exist";
            return false;
        }
    }
    s.foldfile = kFileNameIsFile;  // the worker's own file, whatever the settings name
    return true;
}

bool CheckUploadJob(const ServeJob &job, const UploadJob &upload, std::string *problem) {
    // The uploads end up in the job's folder (by way of the staging folder inside it).
    const std::string file = upload.database_store()
                                 ? upload.database
                                 : ArgumentText(
                                       (fs::path(job.folder) / (std::string("upload") + upload.extension)).string());
    RukHTJobReport report{};
    report.size = sizeof report;
    const int32_t result = RukHTCheckJob(&upload.setting, file.c_str(), &report);
    if (result == 0) return true;
    std::error_code error;
    if (result == HTE_FILE && !upload.database_store() && !fs::is_directory(job.folder, error)) return true;
    *problem = job.settings + ": " + OneLine(ConsoleText(report.message));
    return false;
}

int32_t RunUploadJob(const UploadJob &upload, const std::string &path, RukHTJobReport *report) {
    const std::string &file = upload.database_store() ? upload.database : path;
    // The staging file is removed before every attempt, so appending writes what overwriting
    // would; but an overwrite keeps its records beside the file until the upload ends well,
    // and the worker files (and recovers) what the staging file itself holds.
    ComSetting setting = upload.setting;
    if ((setting.csv.openmode & 3) != 0) setting.csv.openmode = kCsvAppend;
    return RukHTRunJob(&setting, file.c_str(), report);
}

}  // namespace rukht::cli
