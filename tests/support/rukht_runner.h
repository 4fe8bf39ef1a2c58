// Running the rukht program as a user does, from the build folder where the tests run: its
// exit status and what it wrote, with the simulated terminal (rukht-sim) on a pseudo-terminal.
// Whatever the locale of the test's caller, the programs run in the C locale (English words)
// unless a test gives them another (LC_ALL=ja_JP.UTF-8 for the Japanese catalogue).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace clitest {

// The environment of a child: the test's own without its language settings (LANGUAGE, LC_ALL,
// LANG, LC_MESSAGES, LC_CTYPE), then LC_ALL=C, then `entries` ("NAME=VALUE", replacing any of
// the same name).
class ChildEnvironment {
  public:
    explicit ChildEnvironment(const std::vector<std::string> &entries = {});
    ChildEnvironment(const ChildEnvironment &) = delete;
    ChildEnvironment &operator=(const ChildEnvironment &) = delete;
    char *const *get() const { return pointers_.data(); }

  private:
    std::vector<std::string> entries_;
    std::vector<char *> pointers_;
};

struct Outcome {
    int status = -1;     // exit status, -1 when it did not exit normally
    std::string output;  // standard output (and standard error when run through Rukht)
    std::string errors;  // standard error when run through RukhtApart
};

// `./rukht ARGUMENTS 2>&1` through the shell; RukhtIn runs it in `folder` (its current folder),
// with extra environment entries.
Outcome Rukht(const std::string &arguments);
Outcome RukhtIn(const std::string &folder, const std::string &arguments,
                const std::vector<std::string> &environment = {});

// Runs ./rukht with the arguments, standard output and standard error kept apart, with extra
// environment entries ("NAME=VALUE"; ChildEnvironment); under `wrapper` when given (a program by
// its path and its arguments, which runs ./rukht and the arguments after its own, as strace does).
Outcome RukhtApart(const std::vector<std::string> &arguments, const std::vector<std::string> &environment = {},
                   const std::vector<std::string> &wrapper = {});

// Waits for a child process of the test (`what` names it in the failure message) and returns
// its wait status. No wait is without a limit: a child still running after kChildLimitSeconds
// fails the test, is stopped (SIGTERM, which a transfer answers with a clean cancel, then
// SIGKILL) and -1 is returned.
constexpr int kChildLimitSeconds = 60;
int WaitForChild(pid_t pid, const std::string &what);

// rukht-sim with a scenario, started and left running, with extra environment entries and
// further options of rukht-sim (such as "--baud", "115200"); device() is its line, recorded in
// its transcript.
class Sim {
  public:
    explicit Sim(const std::string &scenario, const std::vector<std::string> &environment = {},
                 const std::vector<std::string> &options = {});
    ~Sim();
    const std::string &device() const { return device_; }
    // Waits for the terminal to end; its exit status (0: the scenario passed, -1: it did not
    // end within the limit of WaitForChild, or it could not start).
    int Finish();
    // Ends the terminal at once (a host that was killed never answers it).
    void Stop();
    // Every byte that crossed its line so far, as its transcript has it ("": none crossed).
    std::string Transcript() const;

  private:
    rukht::testing::TempFolder folder_;  // where its line's link is
    pid_t pid_ = 0;
    std::string device_;
    int status_ = -1;
};

using Folder = rukht::testing::TempFolder;

// The tests' whole files (support/temp_folder.h) under the names these tests use.
inline std::string FileText(const std::string &path) { return rukht::testing::ReadBytes(path); }
inline void WriteFile(const std::string &path, const std::string &text) { rukht::testing::WriteBytes(path, text); }
int LineCount(const std::string &text);
// Records as the terminal stored them: the lines without the trailing empty items a workbook
// row or a table row brings along.
std::string WithoutEmptyItems(const std::string &lines);

}  // namespace clitest
