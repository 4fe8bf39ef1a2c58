// The records of a workbook upload, kept in the staging folder as they are acknowledged. The
// workbook store holds its rows in memory until it saves the book at the end of the transfer, so
// a worker that is killed, or a save that fails (a full disk), would lose every record the
// terminal was told was stored. The worker keeps the library's communication log of each
// workbook upload in its staging folder instead: the library writes there every record it
// receives, one write a line, before it stores and acknowledges it. As each record is about to
// be acknowledged (the progress callback), the worker reads on in the log and makes sure the
// record's line is whole there; after a crash or a failed save the records of the log become a
// CSV file of their own, one record a line as the terminal sent it.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace rukht::cli {

// The log of the upload under way, as it grows.
class RecordLog {
  public:
    // Starts the library's communication log at `path` (a native path; there must be no file
    // there yet) and follows it; false when it cannot be opened.
    bool Start(const std::string &path);
    // Ends the library's log.
    void End();
    // Whether the first `count` records are whole in the log: reads on from where the last
    // call stopped (one read while a record's line has just been written).
    bool Holds(long count);

  private:
    std::ifstream in_;
    std::string line_;  // the part of a line read so far
    long whole_ = 0;    // records whose lines are whole
};

// The records of the log at `path` whose lines are whole, in order, at most `limit` of them (-1:
// all); false when it cannot be read.
bool ReadLoggedRecords(const std::string &path, long limit, std::vector<std::string> *records);

// Writes the records as a CSV file, one a line with CR LF, so that a failed write leaves no part
// of it; false when it could not be written whole.
bool WriteRecordsFile(const std::string &path, const std::vector<std::string> &records);

}  // namespace rukht::cli
