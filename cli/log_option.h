// The communication log of one command's run (--log FILE): open from before the transfer
// until the command is done, appended to FILE.
#pragma once

#include <string>

namespace rukht::cli {

class CommunicationLog {
  public:
    // Opens the log at `path` (code page 932) unless it is empty.
    explicit CommunicationLog(const std::string &path);
    ~CommunicationLog();
    CommunicationLog(const CommunicationLog &) = delete;
    CommunicationLog &operator=(const CommunicationLog &) = delete;

    // False when a log was asked for and cannot be opened; *error then names the file and
    // the operating system's reason.
    bool Opened(std::string *error) const;

  private:
    const std::string path_;
    const bool open_;
};

}  // namespace rukht::cli
