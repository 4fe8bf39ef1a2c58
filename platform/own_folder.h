// A folder that a long-running program keeps for itself inside another one (the staging folders
// of rukht serve): made by the program, refused when something else stands under its name (a
// symbolic link, a file, a folder of another user), and held by one process at a time through a
// lock file inside it for as long as that process keeps it, so that two processes never work in
// one such folder at once. Paths are native.
#pragma once

#include <string>

namespace rukht {

enum class FolderHold {
    Held,    // the folder is this process's now
    InUse,   // another process holds it: nothing was changed
    NotOwn,  // something this program did not make stands under the name: left as it is
    Failed,  // it cannot be made or locked (its parent folder is gone, no right to write there ...)
};

class OwnFolder {
  public:
    OwnFolder() = default;
    ~OwnFolder() { Release(); }
    OwnFolder(const OwnFolder &) = delete;
    OwnFolder &operator=(const OwnFolder &) = delete;

    // Makes `path` (for this user alone) when nothing has the name, or takes the folder there
    // when it is a folder of this user and no symbolic link; then locks the lock file inside
    // for this process. *reason (UTF-8) says why not: for InUse with the holder's process id.
    // A folder held before is released first.
    FolderHold Hold(const std::string &path, std::string *reason);
    // Whether the folder under the path is still the one held: not removed, moved away or
    // replaced since.
    bool StillHeld() const;
    void Release();
    bool held() const { return lock_ >= 0; }
    const std::string &path() const { return path_; }

  private:
    std::string path_;
    long lock_ = -1;  // the open lock file
};

// Whether another process holds the folder at this moment, without changing anything (nor
// keeping anyone from it for a moment); its process id in *holder (0 when it cannot be told).
bool FolderHeldElsewhere(const std::string &path, long *holder);

}  // namespace rukht
