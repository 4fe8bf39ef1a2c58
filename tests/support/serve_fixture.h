// Shared pieces of the serve tests.
//   ServeFolder        the tests' TempFolder, with folders made inside
//   WriteUploadJob     an upload job's settings file: CSV store, records kept as the terminal
//                      sends them (one line each), file named by the serve
//   Records            distinct records for one terminal
//   FreshUpload        a terminal's upload that answers only a request made after it began
//                      (what the host asked before, while nobody was at the cradle, is dropped)
//   ServeProgram       rukht serve ARGS as a child process, its output in a file
//   ReadJournal        the journal's lines, split into their fields
//   WaitUntil          polls a condition until it holds or the time runs out
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sim/terminal.h"
#include "sim/upload_exchange.h"
#include "support/temp_folder.h"

namespace rukht::testing {

class ServeFolder : public TempFolder {
  public:
    // Makes the folder `name` inside and returns its path.
    std::string Folder(const std::string &name) const;
};

// The tests' whole files (support/temp_folder.h) under the names these tests use.
inline void WriteText(const std::string &path, const std::string &text) { WriteBytes(path, text); }
inline std::string ReadText(const std::string &path) { return ReadBytes(path); }
// The lines of a file, line ends removed; empty when it cannot be read.
std::vector<std::string> FileLines(const std::string &path);
// The regular files in a folder (names only, sorted); hidden ones left out.
std::vector<std::string> FilesIn(const std::string &folder);

// `more`: further key and value lines; a later line wins over the defaults.
void WriteUploadJob(const std::string &path, const std::vector<std::pair<std::string, std::string>> &more = {});

std::vector<std::string> Records(const std::string &prefix, int count);

sim::Scenario FreshUpload(sim::UploadOptions options);
sim::UploadOptions UploadOf(const std::string &name, const std::vector<std::string> &records, unsigned pauseMs = 0);

class ServeProgram {
  public:
    // `program`: the rukht program (tests run in the build folder, where it lies).
    ServeProgram(const std::vector<std::string> &arguments, const std::string &outputPath,
                 const std::string &program = "./rukht");
    ~ServeProgram();  // ends it by force when it still runs
    ServeProgram(const ServeProgram &) = delete;
    ServeProgram &operator=(const ServeProgram &) = delete;
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void Signal(int signal) const;
    // Waits for its end; false when it still runs after the time. *status: its exit status, or
    // -1 when a signal ended it.
    bool WaitExit(int *status, uint32_t timeoutMs);
    std::string Output() const { return ReadText(output_); }

  private:
    pid_t pid_ = 0;
    std::string output_;
};

// Runs ./rukht with the arguments and returns its exit status (124: stopped after a minute);
// its output in *output.
int RunRukht(const std::vector<std::string> &arguments, std::string *output);

struct JournalLine {
    std::string time, port, terminal, records, result, file, note;
};
std::vector<JournalLine> ReadJournal(const std::string &path);
// The lines of one port ("COM2") with the result given (all results when empty).
std::vector<JournalLine> JournalOf(const std::string &path, const std::string &port, const std::string &result = "");

bool WaitUntil(const std::function<bool()> &condition, uint32_t timeoutMs = 30000);

}  // namespace rukht::testing
