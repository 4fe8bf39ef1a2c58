/*
 * Runs ./rukht and ./rukht-sim as child processes and collects what they wrote and how they ended.
 * RukhtIn goes through a shell and merges both output streams, while RukhtApart spawns the program
 * directly and keeps them apart. A Sim must exist before the rukht run that uses its device, and
 * Finish comes after that run.
 */
#include "rukht_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char **environ;

namespace clitest {

Outcome Rukht(const std::string &arguments) { return RukhtIn(".", arguments); }

Outcome RukhtIn(const std::string &folder, const std::string &arguments) {
    Outcome run;
    // Absolute, because the shell changes to `folder` before it starts the program.
    const std::string program = (std::filesystem::current_path() / "rukht").string();
    FILE *pipe = popen(("cd '" + folder + "' && '" + program + "' " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

Outcome RukhtApart(const std::vector<std::string> &arguments, const std::vector<std::string> &environment) {
    Outcome run;
    Folder folder;
    // Files take any amount of output unread, so the child cannot block on a full pipe while
    // waitpid waits for it.
    const std::string out = folder.File("stdout"), err = folder.File("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT, 0600);
    std::vector<char *> argv{const_cast<char *>("./rukht")};
    for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> env;
    for (char **e = environ; *e != nullptr; ++e) env.push_back(*e);
    for (const std::string &entry : environment) env.push_back(const_cast<char *>(entry.c_str()));
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "./rukht", &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = FileText(out);
    run.errors = FileText(err);
    return run;
}

Sim::Sim(const std::string &scenario) {
    pipe_ = popen(("./rukht-sim --linger 0 --expect-timeout 3000 --scenario " + scenario).c_str(), "r");
    if (pipe_ == nullptr) return;
    char line[256] = "";
    // Blocks until the simulator prints its first line, the device name, so a test can use
    // device() right after construction.
    if (std::fgets(line, sizeof line, pipe_) != nullptr) {
        line[std::strcspn(line, "\r\n")] = '\0';
        device_ = line;
    }
}

Sim::~Sim() { Finish(); }

// pclose waits for the simulator to end; clearing pipe_ lets the destructor call this again, and
// later calls return the stored status.
int Sim::Finish() {
    if (pipe_ != nullptr) {
        const int status = pclose(pipe_);
        pipe_ = nullptr;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return status_;
}

// Counts newlines, so an unfinished last line is left out: "a\nb" gives 1.
int LineCount(const std::string &text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace clitest
