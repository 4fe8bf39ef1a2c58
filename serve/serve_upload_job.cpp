// Loading a serve job's settings and running its upload.
#include "serve/serve_upload_job.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "console/console_input.h"
#include "console/console_text.h"
#include "settings/setting_values.h"

namespace rukht::cli {
namespace {

namespace fs = std::filesystem;

const char *StoreExtension(int32_t filetype) {
    switch (filetype) {
        case 16: return ".CSV";
        case 32: return ".MDB";
        case 64: return ".XLS";
        default: return nullptr;
    }
}

std::string StatusMessage() {
    char message[1024] = "";
    int32_t result = 0, count = 0, total = 0;
    RukHTStatusGet(message, &result, &count, &total);
    return ConsoleText(message);
}

}  // namespace

bool LoadUploadJob(const ServeJob &job, UploadJob *upload, std::string *problem) {
    if (!std::ifstream(job.settings).is_open()) {  // the library would show a message box
        *problem = "cannot read the settings file " + job.settings;
        return false;
    }
    ComSetting &s = upload->setting;
    if (RukHTComSettingGet(ArgumentText(job.settings).c_str(), &s) != 0) {
        *problem = "cannot read the settings file " + job.settings;
        return false;
    }
    if (s.direct != 1) {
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
    if (upload->database_store()) {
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
    return true;
}

bool CheckUploadParameters(const ServeJob &job, UploadJob *upload, std::string *problem) {
    // No device behind the port: a call whose parameters pass ends at the opening of the line.
    RukHTSetPortDevice(job.port, "/nonexistent/rukht-serve-check");
    const int32_t result = RunUploadJob(upload, "/nonexistent/rukht-serve-check");
    RukHTSetPortDevice(job.port, nullptr);
    if (result == HTE_OPEN) return true;
    *problem = job.settings + ": " + StatusMessage();
    return false;
}

int32_t RunUploadJob(UploadJob *upload, const std::string &path) {
    ComSetting &s = upload->setting;
    const EditTbl *items = s.itemedit == 1 ? &s.edittbl : nullptr;
    // The staging file is removed before every attempt, so appending writes what overwriting
    // would; but an overwrite keeps its records beside the file until the upload ends well,
    // and the worker files (and recovers) what the staging file itself holds.
    CsvSet csv = s.csv;
    if ((csv.openmode & 3) != 0) csv.openmode = kCsvAppend;
    switch (s.filetype) {
        case 16: return RukHTUploadCsv("", path.c_str(), &s.comset, items, &csv);
        case 64: return RukHTUploadXls("", path.c_str(), &s.comset, items, &s.xls);
        case 32: return RukHTUploadMdb("", upload->database.c_str(), &s.comset, items, &s.mdb);
        default: return HTE_FAIL;
    }
}

}  // namespace rukht::cli
