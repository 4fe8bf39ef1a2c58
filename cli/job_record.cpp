// The command line's transfers as settings records.
#include "cli/job_record.h"

#include <cstdio>

#include "settings/setting_values.h"

namespace rukht::cli {
namespace {

int32_t FileType(Store store) {
    switch (store) {
    case Store::Menu: return kFileMenu;
    case Store::Workbook: return kFileXls;
    case Store::Database: return kFileMdb;
    case Store::Program: return kFileProgram;
    case Store::Csv: break;
    }
    return kFileCsv;
}

}  // namespace

ComSetting JobRecord(const TransferOptions &o, Direction direction) {
    ComSetting job{};
    job.direct = direction == Direction::Upload ? kDirectionUpload : kDirectionDownload;
    job.filetype = FileType(o.store);
    // The model decides the way in: Redez8000 over the line, the others by the installer.
    job.httype = o.store == Store::Program ? ProgramModel(o) : 1;
    job.comset = o.comSet;
    // A data source is the whole target: no file is named, by the command line or the terminal.
    const bool dataSource = o.store == Store::Database && o.mdb.dsn[0] != '\0';
    job.foldfile = direction == Direction::Upload && o.file.empty() && !dataSource ? kFileNameIsFolder
                                                                                   : kFileNameIsFile;
    job.itemedit = o.hasOrder ? 1 : 2;
    job.edittbl = o.order;
    job.csv = o.csv;
    job.xls = o.xls;
    job.mdb = o.mdb;
    std::snprintf(job.ht_fname, sizeof job.ht_fname, "%s", o.htName.c_str());
    return job;
}

std::string JobFile(const std::string &folder, const std::string &file) {
    if (folder.empty()) return file;
    if (file.empty()) return folder;
    return folder.back() == '/' ? folder + file : folder + "/" + file;
}

}  // namespace rukht::cli
