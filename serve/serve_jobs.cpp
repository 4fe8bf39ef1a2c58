// Reading and checking the jobs file of rukht serve.
#include "serve/serve_jobs.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "serve/serve_filing.h"
#include "serve/serve_upload_job.h"
#include "platform/own_folder.h"
#include "platform/same_file.h"

namespace rukht::cli {
namespace {

namespace fs = std::filesystem;

// Splits a line into fields at blanks; a field may be quoted, and '#' outside quotes ends the
// line. False when a quote is left open.
bool SplitJobLine(const std::string &line, std::vector<std::string> *fields) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return false;
            fields->push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#')
                ++end;
            fields->push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

int PortNumber(const std::string &text) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '8') return 0;
    return text[0] - '0';
}

std::string Anchored(const fs::path &base, const std::string &path) {
    const fs::path p(path);
    return (p.is_absolute() ? p : base / p).lexically_normal().string();
}

// The first bytes of a settings file, enough to tell any change of a real one (a device or an
// endless file is not read on for ever); empty when it cannot be read.
std::string SettingsContent(const std::string &path) {
    constexpr size_t kEnough = 1 << 16;
    std::ifstream in(path, std::ios::binary);
    std::string content(kEnough, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<size_t>(in.gcount()));
    return content;
}

// Whether a file can be made in the folder: one is made and removed again.
bool FolderWritable(const std::string &folder) {
    std::random_device random;
    const fs::path probe = fs::path(folder) / (".rukht-check-" + std::to_string(random()));
    std::ofstream out(probe);
    if (!out.is_open()) return false;
    out.close();
    std::error_code ignored;
    fs::remove(probe, ignored);
    return true;
}

// The line of an earlier job whose device is the same one under another name (a link to it, a
// path that names it another way); 0 when none.
int SameDeviceLine(const ServeJob &job, const std::vector<ServeJob> &earlier, std::string *device) {
    for (const ServeJob &other : earlier) {
        if (NameTheSameFile(job.device, other.device)) {
            *device = other.device;
            return other.line;
        }
    }
    return 0;
}

void CheckDevice(const ServeJob &job, std::vector<JobProblem> *problems) {
    std::error_code error;
    const fs::file_status status = fs::status(job.device, error);
    if (!fs::exists(status)) {
        problems->push_back(
            {job.line, true, "device " + job.device + " is not there now; it is tried again until it appears"});
    } else if (!fs::is_character_file(status)) {
        problems->push_back({job.line, false, "device " + job.device + " is not a serial device"});
    }
}

void CheckFolder(const ServeJob &job, std::vector<JobProblem> *problems) {
    if (!fs::is_directory(job.folder))
        problems->push_back({job.line, false, "folder " + job.folder + " does not exist"});
    else if (!FolderWritable(job.folder))
        problems->push_back({job.line, false, "folder " + job.folder + " is not writable"});
}

void CheckSettings(const ServeJob &job, std::vector<JobProblem> *problems) {
    UploadJob upload;
    std::string problem;
    if (!LoadUploadJob(job, &upload, &problem) || !CheckUploadJob(job, upload, &problem))
        problems->push_back({job.line, false, problem});
}

}  // namespace

std::string JobProblem::Format(const std::string &file) const {
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line);
    return text + ": " + (warning ? "warning: " : "") + this->text;
}

bool HasErrors(const std::vector<JobProblem> &problems) {
    for (const JobProblem &problem : problems)
        if (!problem.warning) return true;
    return false;
}

std::vector<ServeJob> ReadJobs(const std::string &path, std::vector<JobProblem> *problems) {
    std::vector<ServeJob> jobs;
    std::ifstream in(path);
    if (!in.is_open()) {
        problems->push_back({0, false, "cannot read the jobs file"});
        return jobs;
    }
    const fs::path base = fs::absolute(path).parent_path();
    std::map<int, int> portLines;
    std::map<std::string, int> deviceLines;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::vector<std::string> fields;
        if (!SplitJobLine(text, &fields)) {
            problems->push_back({number, false, "a quote is not closed"});
            continue;
        }
        if (fields.empty()) continue;
        if (fields.size() != 4) {
            problems->push_back(
                {number, false,
                 "expected PORT DEVICE SETTINGS FOLDER, found " + std::to_string(fields.size()) + " fields"});
            continue;
        }
        ServeJob job;
        job.line = number;
        job.port = PortNumber(fields[0]);
        job.device = Anchored(base, fields[1]);
        job.settings = Anchored(base, fields[2]);
        job.folder = Anchored(base, fields[3]);
        job.settingsContent = SettingsContent(job.settings);
        if (job.port == 0) {
            problems->push_back({number, false, "port " + fields[0] + " is not a port from 1 to 8"});
            continue;
        }
        if (auto [seen, fresh] = portLines.emplace(job.port, number); !fresh) {
            problems->push_back(
                {number, false, "port " + fields[0] + " is already served on line " + std::to_string(seen->second)});
            continue;
        }
        if (auto [seen, fresh] = deviceLines.emplace(job.device, number); !fresh) {
            problems->push_back(
                {number, false, "device " + job.device + " is already served on line " + std::to_string(seen->second)});
            continue;
        }
        std::string same;
        if (const int line = SameDeviceLine(job, jobs, &same); line > 0) {
            problems->push_back(
                {number, false,
                 "device " + job.device + " is the same device as " + same + " on line " + std::to_string(line)});
            continue;
        }
        CheckDevice(job, problems);
        CheckSettings(job, problems);
        CheckFolder(job, problems);
        jobs.push_back(job);
    }
    if (jobs.empty() && !HasErrors(*problems)) problems->push_back({0, false, "no jobs in the file"});
    return jobs;
}

void CheckStagingFolders(const std::vector<ServeJob> &jobs, std::vector<JobProblem> *problems) {
    for (const ServeJob &job : jobs) {
        long holder = 0;
        const std::string staging = StagingFolder(job.folder, job.port);
        if (!FolderHeldElsewhere(staging, &holder)) continue;
        problems->push_back({job.line, true,
                             "the staging folder " + staging + " is in use by a running worker" +
                                 (holder > 0 ? " (process " + std::to_string(holder) + ")" : "") +
                                 ": this job's worker is refused there until that one has ended"});
    }
}

}  // namespace rukht::cli
