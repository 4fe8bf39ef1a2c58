// The one temporary folder of the tests: a fresh folder under the system's temporary folder
// ($TMPDIR or /tmp; %TMP% on Windows), removed with everything in it on destruction; and
// whole files, byte for byte.
//
//   TempFolder folder;
//   WriteBytes(folder.File("IN.CSV"), "r1\r\n");   ... ReadBytes(folder.File("OUT.CSV")) ...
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

// The whole file; empty when it cannot be read.
std::string ReadBytes(const std::string &path);
// Writes `bytes` as the whole file, replacing what it held.
void WriteBytes(const std::string &path, const std::string &bytes);

}  // namespace rukht::testing
