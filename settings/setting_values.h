// The values of a settings record's choices that the code tests by name. Each field is a set
// of bits (a host's mask may offer several); a normalised record holds one of them.
#pragma once

#include <cstdint>

#include "RukHTCom.h"

namespace rukht {

// The names of the public header, for the code of the library.
// direct
constexpr int32_t kDirectionUpload = RUKHT_UPLOAD;
constexpr int32_t kDirectionDownload = RUKHT_DOWNLOAD;
// filetype
constexpr int32_t kFileProgram = RUKHT_FILE_PROGRAM;
constexpr int32_t kFileMenu = RUKHT_FILE_MENU;
constexpr int32_t kFileCsv = RUKHT_FILE_CSV;
constexpr int32_t kFileMdb = RUKHT_FILE_MDB;
constexpr int32_t kFileXls = RUKHT_FILE_XLS;
// foldfile: the file name names a file, or a folder (the terminal's announced name is then
// used inside it)
constexpr int32_t kFileNameIsFile = RUKHT_NAME_IS_FILE;
constexpr int32_t kFileNameIsFolder = RUKHT_NAME_IS_FOLDER;
// csv.openmode
constexpr int32_t kCsvAppend = RUKHT_CSV_APPEND;
constexpr int32_t kCsvOverwrite = RUKHT_CSV_OVERWRITE;

}  // namespace rukht
