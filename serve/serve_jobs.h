// The jobs file of rukht serve: one line per port, "PORT DEVICE SETTINGS FOLDER", with '#'
// starting a comment. Paths may be quoted ("..."); relative ones are taken from the jobs
// file's own folder, so the file can move with its settings.
#pragma once

#include <string>
#include <vector>

namespace rukht::cli {

struct ServeJob {
    int line = 0;          // in the jobs file
    int port = 0;          // COM1..COM8
    std::string device;    // the device behind the port (native path)
    std::string settings;  // the upload job's settings file (.RHS)
    std::string folder;    // where its files go
    // The settings file's bytes as the jobs file was read (at most a little more than any
    // settings file holds): a job whose settings file changed is a changed job.
    std::string settingsContent;

    bool operator==(const ServeJob &other) const {
        return port == other.port && device == other.device && settings == other.settings && folder == other.folder &&
               settingsContent == other.settingsContent;
    }
};

struct JobProblem {
    int line = 0;          // 0: the file as a whole
    bool warning = false;  // reported, but serving can start
    std::string text;      // UTF-8

    std::string Format(const std::string &file) const;  // "FILE:LINE: TEXT"
};

// Reads and checks the jobs file: its syntax, ports 1..8 used once, devices used once (also
// under another name) and present, every settings file an upload job the library accepts, every
// folder writable.
// The jobs are returned even when problems were found.
std::vector<ServeJob> ReadJobs(const std::string &path, std::vector<JobProblem> *problems);

bool HasErrors(const std::vector<JobProblem> &problems);

// A warning for each job whose staging folder a running worker holds now (another serve's, or
// one still ending): this serve's worker of the job would be refused there. Changes nothing.
void CheckStagingFolders(const std::vector<ServeJob> &jobs, std::vector<JobProblem> *problems);

}  // namespace rukht::cli
