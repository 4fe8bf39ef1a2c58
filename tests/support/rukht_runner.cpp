/*
 * Starts the programs under test as child processes with a controlled environment, and puts a time
 * limit on waiting for them. A single run builds a ChildEnvironment, spawns the program with its
 * output going to files in a temporary folder, waits for its end and only then reads the files
 * back. The simulated terminal stays running instead: its constructor returns once the device name
 * has come through a pipe, and Finish collects its exit status, at the latest from the destructor.
 * The programs are looked up in the current folder, so the tests must be run from the one that
 * holds them.
 */
#include "rukht_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char **environ;

namespace clitest {
namespace {

// Polls for the child's end until the deadline; true with its status once it ended.
bool EndedBy(pid_t pid, std::chrono::steady_clock::time_point deadline, int *status) {
    for (;;) {
        const pid_t got = waitpid(pid, status, WNOHANG);
        if (got == pid || (got < 0 && errno != EINTR)) return true;
        // Looked at after waitpid, so the child is checked at least once even when the deadline
        // has already passed.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Starts `argv` with standard output and standard error in the files (both in `out` when
// `err` is empty) and the environment; 0 when it could not start.
pid_t Start(const std::vector<std::string> &arguments, const std::string &out, const std::string &err,
            char *const *env) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions are carried out in the order they were added, so descriptor 1 is already the
    // file when 2 becomes its copy. Both then share one file position and the two streams do not
    // overwrite each other.
    if (err.empty()) posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char *> argv;
    for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // No search of PATH: argv[0] must be a path. The strings of argv belong to `arguments`, which
    // outlives the call.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

// The test for a negative status catches the -1 of WaitForChild. A child that exits with 2 has the
// wait status 512 on Linux and gives 2; one ended by a signal gives -1.
int ExitStatus(int status) { return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::string NameOf(const std::string &entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

ChildEnvironment::ChildEnvironment(const std::vector<std::string> &entries) {
    static const char *const kLanguage[] = {"LANGUAGE", "LC_ALL", "LANG", "LC_MESSAGES", "LC_CTYPE"};
    auto replaced = [&](const std::string &name) {
        for (const char *language : kLanguage)
            if (name == language) return true;
        for (const std::string &entry : entries)
            if (NameOf(entry) == name) return true;
        return false;
    };
    for (char **e = environ; *e != nullptr; ++e)
        if (!replaced(NameOf(*e))) entries_.push_back(*e);
    bool ownLocale = false;
    for (const std::string &entry : entries) ownLocale = ownLocale || NameOf(entry) == "LC_ALL";
    // Added only when the caller has no LC_ALL, so the name never comes twice from here. An entry
    // such as LANG alone does not change the language, because LC_ALL=C takes precedence over it.
    if (!ownLocale) entries_.push_back("LC_ALL=C");
    entries_.insert(entries_.end(), entries.begin(), entries.end());
    // Taken only once entries_ is complete: a later push_back could move the strings and leave
    // these pointers dangling. Copying the object is ruled out for the same reason.
    for (std::string &entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
}

int WaitForChild(pid_t pid, const std::string &what) {
    using Clock = std::chrono::steady_clock;
    int status = 0;
    if (EndedBy(pid, Clock::now() + std::chrono::seconds(kChildLimitSeconds), &status)) return status;
    // Marks the test as failed without leaving the function, so the child is still stopped below.
    ADD_FAILURE() << what << " did not end within " << kChildLimitSeconds << " s: stopped";
    kill(pid, SIGTERM);
    if (!EndedBy(pid, Clock::now() + std::chrono::seconds(5), &status)) {
        kill(pid, SIGKILL);
        // Waits without a limit, since SIGKILL cannot be caught or ignored; this also reaps the
        // child, so no zombie remains.
        waitpid(pid, &status, 0);
    }
    return -1;
}

Outcome Rukht(const std::string &arguments) { return RukhtIn(".", arguments); }

// Through the shell, which becomes the program (exec): the arguments are shell words.
Outcome RukhtIn(const std::string &folder, const std::string &arguments, const std::vector<std::string> &environment) {
    Outcome run;
    Folder files;
    const std::string out = files.File("output");
    // Absolute, because the shell changes folder before it starts the program.
    const std::string program = (std::filesystem::current_path() / "rukht").string();
    const ChildEnvironment env(environment);
    // Thanks to exec the program keeps the shell's process id, so the signals of WaitForChild
    // reach it and not a shell in between. The folder stands in single quotes and so must not
    // contain one; the arguments are left for the shell to split.
    const pid_t pid = Start({"/bin/sh", "-c", "cd '" + folder + "' && exec '" + program + "' " + arguments}, out, "",
                            env.get());
    if (pid == 0) return run;
    run.status = ExitStatus(WaitForChild(pid, "rukht " + arguments));
    run.output = FileText(out);
    return run;
}

Outcome RukhtApart(const std::vector<std::string> &arguments, const std::vector<std::string> &environment,
                   const std::vector<std::string> &wrapper) {
    Outcome run;
    Folder folder;
    const std::string out = folder.File("stdout"), err = folder.File("stderr");
    // The wrapper comes first: {"/usr/bin/strace", "-f"} with the argument "x" runs as
    // /usr/bin/strace -f ./rukht x.
    std::vector<std::string> argv = wrapper;
    argv.push_back("./rukht");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ChildEnvironment env(environment);
    const pid_t pid = Start(argv, out, err, env.get());
    if (pid == 0) return run;
    std::string named = "rukht";
    for (const std::string &argument : arguments) named += " " + argument;
    run.status = ExitStatus(WaitForChild(pid, named));
    run.output = FileText(out);
    run.errors = FileText(err);
    return run;
}

// The terminal's standard output is a pipe of which only the first line (the device) is read;
// its standard error is the test's. The device is a link of the terminal's own, which is gone
// before its pseudo-terminal closes: a rukht that comes after the end (a machine so loaded
// that it starts after the terminal's first wait) finds no device instead of the next test's.
Sim::Sim(const std::string &scenario, const std::vector<std::string> &environment,
         const std::vector<std::string> &options) {
    const std::string link = folder_.File("line"), transcript = folder_.File("transcript");
    int line[2];
    // Both ends close on exec, and the child keeps only the copy made as its descriptor 1. Its end
    // therefore shows as end of file here.
    if (pipe2(line, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, line[1], 1);
    std::vector<const char *> argv = {"./rukht-sim",      "--linger",     "0",
                                      "--expect-timeout", "3000",         "--link",
                                      link.c_str(),       "--transcript", transcript.c_str()};
    for (const std::string &option : options) argv.push_back(option.c_str());
    for (const char *last : {"--scenario", scenario.c_str(), static_cast<const char *>(nullptr)}) argv.push_back(last);
    const ChildEnvironment env(environment);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char **>(argv.data()), env.get()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the writing end open, a terminal that died would never give end of
    // file.
    close(line[1]);
    // The device comes at once; a terminal that cannot start ends (end of file) instead.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildLimitSeconds);
    while (pid_ != 0 && text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        struct pollfd ready = {line[0], POLLIN, 0};
        // Short waits, so that the loop looks at the deadline again; the line may also arrive in
        // several pieces.
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(line[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(line[0]);  // the terminal writes nothing more there
    device_ = text.substr(0, text.find_first_of("\r\n"));
    if (pid_ != 0 && device_.empty()) ADD_FAILURE() << "rukht-sim --scenario " << scenario << " gave no device";
}

// Waits for the terminal before the members go, so its folder still exists while it runs.
Sim::~Sim() { Finish(); }

int Sim::Finish() {
    if (pid_ != 0) {
        status_ = ExitStatus(WaitForChild(pid_, "rukht-sim (" + device_ + ")"));
        // Forgotten once reaped: a second call returns the kept status and does not wait on, or
        // signal, an id the system may have given to another process.
        pid_ = 0;
    }
    return status_;
}

void Sim::Stop() {
    // The test for 0 matters: kill with process id 0 would signal the test's whole process group.
    if (pid_ != 0) kill(pid_, SIGTERM);
    Finish();
}

std::string Sim::Transcript() const { return FileText(folder_.File("transcript")); }

// Counts line ends, so "a\nb" gives 1.
int LineCount(const std::string &text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

std::string WithoutEmptyItems(const std::string &lines) {
    std::string out;
    size_t start = 0;
    // Only whole lines are kept; text after the last newline is dropped. "a,,b,,\n" becomes
    // "a,,b\n", since empty items between others stay.
    for (size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = lines.substr(start, end - start);
        while (!line.empty() && line.back() == ',') line.pop_back();
        out += line + "\n";
    }
    return out;
}

}  // namespace clitest
