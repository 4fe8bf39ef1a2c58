// Shared pieces of the serve tests.
#include "support/serve_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Supplies what surrounds a serve under test: the folders and job files it reads, the simulated
// uploads it receives, and the means to run it and read back its results. ServeProgram keeps a
// serve running as a child process and holds its pid until WaitExit has collected the exit status;
// RunRukht instead runs one to its end through the shell. ReadJournal takes its lines from
// FileLines, and JournalOf filters what ReadJournal returns. WaitUntil is the polling loop that
// WaitExit relies on as well.
extern char **environ;

namespace rukht::testing {

namespace fs = std::filesystem;

std::string ServeFolder::Folder(const std::string &name) const {
    // Missing parents are made too, and a folder that already exists is accepted, so the same name
    // may be asked for repeatedly.
    fs::create_directories(File(name));
    return File(name);
}

std::vector<std::string> FileLines(const std::string &path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // The file is opened in binary, so the CR of a CR LF end is still there and is taken off
        // here; "a\r\n\r\nb" gives "a", "" and "b".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> FilesIn(const std::string &folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code passed, a folder that cannot be opened yields an empty list instead of
    // an exception.
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name[0] != '.') names.push_back(name);
    }
    // Directory order is unspecified; sorting lets a test compare the list with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteUploadJob(const std::string &path, const std::vector<std::pair<std::string, std::string>> &more) {
    const char *lines[][2] = {
        {"VERSION", "RukHTCom V1.00.00"},
        {"httype", "1"},
        {"comset.port", "1"},
        {"comset.baud", "1"},
        {"comset.mode", "1"},
        {"comset.sendcod", "1"},
        {"comset.crctype", "1"},
        {"comset.protocol", "1"},
        {"direct", "1"},
        {"filetype", "16"},
        {"foldfile", "2"},
        {"itemedit", "2"},
        {"csv.withtitle", "1"},
        {"csv.openmode", "2"},
        {"csv.textsep", "16"},
        {"csv.textquote", "1"},
    };
    std::string text;
    for (const auto &line : lines) text += std::string(line[0]) + "\t" + line[1] + "\r\n";
    // These come after the defaults because the later line for a key wins; placed before them,
    // they would have no effect.
    for (const auto &line : more) text += line.first + "\t" + line.second + "\r\n";
    WriteText(path, text);
}

std::vector<std::string> Records(const std::string &prefix, int count) {
    std::vector<std::string> records;
    // Records("A", 2) gives "A-1,4901234567894,12" and "A-2,4901234567894,12"; the prefix keeps
    // the records of different terminals apart.
    for (int n = 1; n <= count; ++n) records.push_back(prefix + "-" + std::to_string(n) + ",4901234567894,12");
    return records;
}

sim::Scenario FreshUpload(sim::UploadOptions options) {
    const sim::Scenario upload = sim::UploadScenario(std::move(options));
    // The scenario is captured by value because the returned function runs after this call has
    // ended.
    return [upload](sim::Line &line) {
        line.Ignore(20);
        upload(line);
    };
}

sim::UploadOptions UploadOf(const std::string &name, const std::vector<std::string> &records, unsigned pauseMs) {
    sim::UploadOptions options;
    // The announced count is taken from the records themselves, so the two agree unless a test
    // changes the options afterwards.
    options.announce = sim::Announcement(name, static_cast<long>(records.size()));
    options.records = records;
    options.pauseMs = pauseMs;
    return options;
}

ServeProgram::ServeProgram(const std::vector<std::string> &arguments, const std::string &outputPath,
                           const std::string &program)
    : output_(outputPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_APPEND keeps what an earlier serve wrote to the same file, so a restarted serve adds to
    // the output of the first.
    posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> all = {program, "serve"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    // These pointers lead into the strings of `all`, which must stay unchanged until the spawn has
    // returned.
    for (std::string &argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The program is a path, not looked up in PATH. On failure the pid is set to 0, the value that
    // started() and the other methods take as no child.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
}

ServeProgram::~ServeProgram() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);  // its workers stop with it
    int status = 0;
    // The serve has 20 seconds to end in order; after that it is killed, and the blocking waitpid
    // collects it so that no zombie remains.
    if (!WaitExit(&status, 20000)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void ServeProgram::Signal(int signal) const {
    // kill with pid 0 would signal the test's own process group, hence the check.
    if (pid_ > 0) kill(pid_, signal);
}

bool ServeProgram::WaitExit(int *status, uint32_t timeoutMs) {
    int raw = 0;
    // waitpid returns 0 while the child runs and its pid once it has ended. With no child left the
    // condition holds at once, so a second call returns true and leaves *status as it was.
    const bool ended = WaitUntil([&] { return pid_ <= 0 || waitpid(pid_, &raw, WNOHANG) == pid_; }, timeoutMs);
    if (!ended) return false;
    if (pid_ > 0) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // The child has been collected and the system may reuse its pid, so it must not be signalled
    // again.
    pid_ = 0;
    return true;
}

int RunRukht(const std::vector<std::string> &arguments, std::string *output) {
    // A serve that does not end by itself is stopped after a minute (exit status 124).
    std::string command = "timeout -k 5 60 ./rukht";
    // Single quotes keep the shell from splitting or expanding an argument; the argument itself
    // must not contain one.
    for (const std::string &argument : arguments) command += " '" + argument + "'";
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    size_t n;
    output->clear();
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    // The pipe has been read to its end before this wait; a child blocked on a full pipe would
    // otherwise never exit.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<JournalLine> ReadJournal(const std::string &path) {
    std::vector<JournalLine> journal;
    for (const std::string &text : FileLines(path)) {
        if (text.empty() || text[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream in(text);
        for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
        // getline yields no field after a final tab, so a line with an empty note splits into six;
        // resizing fills it up to the seven read below and drops any beyond them.
        fields.resize(7);
        journal.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
    }
    return journal;
}

std::vector<JournalLine> JournalOf(const std::string &path, const std::string &port, const std::string &result) {
    std::vector<JournalLine> lines;
    for (const JournalLine &line : ReadJournal(path))
        if (line.port == port && (result.empty() || line.result == result)) lines.push_back(line);
    return lines;
}

bool WaitUntil(const std::function<bool()> &condition, uint32_t timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The condition is tested before the clock, so it is asked at least once even with a time
        // of 0, and once more after the last sleep.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace rukht::testing
