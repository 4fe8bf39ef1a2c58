// What rukht says about a job that did not end well, in the operator's words and language: for
// the line the port with its device, rate and kind of line; for the PC side the file, folder or
// database with the operating system's or the driver's reason; and what to do where that is
// known (the group that may use a serial device; where ODBC drivers and data sources are
// registered). The library's own status text follows as it stands (it is the library's, in
// Japanese): LibraryStatus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RukHTCom.h"

namespace rukht::cli {

// Where a job reaches: its record, its file and the device behind its port.
struct JobPlace {
    ComSetting job{};    // the record as it runs
    std::string file;    // the job's file or folder (code page 932) as RukHTRunJob takes it;
                         // empty: the record's filename
    std::string device;  // the device given for the job's port (native path); empty: the library's
};

// The lines that say what `result` (with the status `message`, code page 932) means for the
// job at `place`, in the user's language; at least one.
std::vector<std::string> ExplainFailure(int32_t result, const std::string &message, const JobPlace &place);

// The library's word on it: the result's name and its status message, as UTF-8 on one line.
std::string LibraryStatus(int32_t result, const std::string &message);

// The file (or, for a path ending in "/", the folder) with the reason it cannot be read or
// written; the path alone when nothing stands in the way now.
std::string FileReason(const std::string &path, bool forWriting);

// The COM port (1..8) of a record's port bits.
int PortNumber(const ComSet &line);

}  // namespace rukht::cli
