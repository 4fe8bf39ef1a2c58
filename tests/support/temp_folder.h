// The one temporary folder of the tests: a fresh folder under $TMPDIR (or /tmp), removed
// with everything in it on destruction.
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
    // The folder's path, without a trailing slash.
    const std::string &path() const { return path_; }
    // path() + "/" + name.
    std::string File(const std::string &name) const;

  private:
    std::string path_;
};

}  // namespace rukht::testing
