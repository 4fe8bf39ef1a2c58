// The values of a settings record's choices that the code tests by name. Each field is a set
// of bits (a host's mask may offer several); a normalised record holds one of them.
#pragma once

#include <cstdint>

namespace rukht {

// direct
constexpr int32_t kDirectionUpload = 1;
constexpr int32_t kDirectionDownload = 2;
// filetype
constexpr int32_t kFileProgram = 1;
constexpr int32_t kFileMenu = 2;
constexpr int32_t kFileCsv = 16;
constexpr int32_t kFileMdb = 32;
constexpr int32_t kFileXls = 64;
// foldfile: the file name names a file, or a folder (the terminal's announced name is then
// used inside it)
constexpr int32_t kFileNameIsFile = 1;
constexpr int32_t kFileNameIsFolder = 2;
// csv.openmode
constexpr int32_t kCsvAppend = 1;
constexpr int32_t kCsvOverwrite = 2;

}  // namespace rukht
