// The one temporary folder of the tests: a fresh folder under the system's temporary folder
// ($TMPDIR or /tmp; %TMP% on Windows), removed with everything in it on destruction.
//
//   TempFolder folder;
//   WriteBytes(folder.File("IN.CSV"), "r1\r\n");   ... folder.path() ...
#pragma once

#include <string>

namespace rukht::testing {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    // The folder's path, without a trailing separator.
    const std::string &path() const { return path_; }
    // path() + the platform's separator ("/", on Windows "\\") + name.
    std::string File(const std::string &name) const;

  private:
    std::string path_;
};

}  // namespace rukht::testing
