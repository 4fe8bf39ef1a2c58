// The rukht program and the simulated terminal run as processes of their own, from the build
// folder where the tests run, and the temporary folders they work in.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace rukht::cli_test {

struct Outcome {
    int status = -1;
    std::string output;  // standard output and standard error together
};

// Runs ./rukht with the arguments (a shell command line) and waits for it; RukhtIn runs it
// with `folder` as the current folder.
Outcome Rukht(const std::string &arguments);
Outcome RukhtIn(const std::filesystem::path &folder, const std::string &arguments);

std::string FileText(const std::filesystem::path &path);

class Folder {
  public:
    Folder();
    ~Folder();
    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// ./rukht-sim playing a scenario on a new pseudo-terminal; Finish waits for it to end.
class SimProcess {
  public:
    explicit SimProcess(const std::string &scenario);
    ~SimProcess();
    const std::string &device() const { return device_; }
    // True when the terminal's scenario passed.
    bool Finish();

  private:
    FILE *pipe_ = nullptr;
    std::string device_;
};

}  // namespace rukht::cli_test
