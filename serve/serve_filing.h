// Filing the uploads of rukht serve. A transfer writes into a staging file of its port, inside
// a hidden folder of the job's folder (".rukht-COM3"), with the name the terminal announced
// noted beside it as soon as it came (for the next worker, should this one end during the
// transfer); once the transfer has ended, the staging file is filed in the job's folder under
// a name of its own, made of the end's date and time and the name the terminal announced:
//
//   20261225-171502_STOCK.CSV            a transfer that ended normally
//   20261225-171502_STOCK.partial.CSV    one that failed: what was acknowledged before
//   20261225-171502_STOCK-2.CSV          the name was taken already
//
// An existing file is never replaced, and the terminal's name never chooses a folder: only
// letters, digits, '-', '_', '.', katakana and double-byte characters of it are kept.
#pragma once

#include <cstdint>
#include <string>

namespace rukht::cli {

// The hidden folder of a port inside a job's folder (its worker makes it and holds it: see
// platform/own_folder.h).
std::string StagingFolder(const std::string &folder, int port);
// What a transfer writes there: its file (upload + extension) and the note of the name the
// terminal announced; for a workbook job also the communication log that keeps its records as
// they come (line.log) and, after a crash or a failed save, those records written out as CSV
// (records.CSV) until they are filed.
std::string StagingFile(const std::string &staging, const char *extension);
std::string StagingNote(const std::string &staging);
std::string StagingLog(const std::string &staging);
std::string StagingRecords(const std::string &staging);

// The name the terminal announced (code page 932, as the job's report gives it), noted; false
// when the note cannot be written.
bool NoteAnnouncedName(const std::string &notePath, const std::string &name);
// The name noted; false when there is no note (the transfer never got that far).
bool AnnouncedName(const std::string &notePath, std::string *name);
// The announced name as a part of a file name (UTF-8): "Dummy" when nothing of it is left.
std::string FileNamePart(const std::string &announced);
// The announced name for the journal (UTF-8).
std::string JournalName(const std::string &announced);

// The number of lines of a text file (the records of a CSV file); -1 when it cannot be read.
long CountLines(const std::string &path);

// Moves `staged` into `folder` under the name of its end (`ended`, seconds since 1970, local
// time), never over an existing file. True with the new path in *filed.
bool FileUpload(const std::string &staged, const std::string &folder, const std::string &name, const char *extension,
                int64_t ended, bool partial, std::string *filed, std::string *error);

}  // namespace rukht::cli
