// The settings record of a transfer the command line describes (rukht upload, rukht download,
// rukht demo), as a settings file would hold the same job, and the file it names: the job then
// runs through the library's job interface (RukHTRunJob) as every job of a record does.
#pragma once

#include <string>

#include "RukHTCom.h"
#include "cli/transfer_options.h"

namespace rukht::cli {

// The record: direction, kind of file, terminal model (program downloads), line settings,
// sub-records, the item order (itemedit 1 with one, else 2) and the terminal-side name. An
// upload without a file name (the terminal names it) has foldfile 2; a database job of a data
// source (--dsn) names no file.
ComSetting JobRecord(const TransferOptions &options, Direction direction);

// The file of the job as the transfer resolves it from `folder` and `file` (code page 932): the
// two joined, or the folder alone for an upload the terminal names.
std::string JobFile(const std::string &folder, const std::string &file);

}  // namespace rukht::cli
