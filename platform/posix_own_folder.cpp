// A program's own folder on POSIX: mkdir with mode 0700, lstat and the folder opened with
// O_NOFOLLOW for its checks, and a record lock (fcntl) on a lock file opened inside it, relative
// to the folder that was checked, never through a link. A record lock can be asked about without
// being taken (F_GETLK), so a check never keeps a worker from its folder even for a moment, and
// it names the process that holds it. It goes with the process, or with the process's first
// close of the lock file, which only Release does.
#if !defined(_WIN32)
#include "platform/own_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rukht {
namespace {

constexpr char kLockFile[] = "lock";

std::string Reason(const std::string &path, int error) { return path + ": " + std::strerror(error); }

// What is wrong with a folder found under the name; empty when it is this user's own.
std::string NotOwnReason(const std::string &path, const struct stat &st) {
    if (S_ISLNK(st.st_mode)) return path + " is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return path + " is not a folder";
    if (st.st_uid != geteuid()) return path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    return std::string();
}

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;  // from the start to the end, whatever the file's length
    return lock;
}

// The process that holds a lock on the file now; 0 when none does.
long Holder(int fd) {
    struct flock lock = WholeFile(F_WRLCK);
    if (fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return 0;
    return lock.l_pid > 0 ? static_cast<long>(lock.l_pid) : -1;
}

}  // namespace

FolderHold OwnFolder::Hold(const std::string &path, std::string *reason) {
    Release();
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        *reason = Reason(path, errno);
        return FolderHold::Failed;
    }
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        *reason = Reason(path, errno);
        return FolderHold::Failed;
    }
    if (!(*reason = NotOwnReason(path, st)).empty()) return FolderHold::NotOwn;
    // The folder that was looked at, whatever takes its name meanwhile: a link put there since
    // is not followed (ELOOP), nor is anything else that is no folder (ENOTDIR).
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        *reason = Reason(path, error);
        return error == ELOOP || error == ENOTDIR ? FolderHold::NotOwn : FolderHold::Failed;
    }
    if (fstat(folder, &st) != 0 || !(*reason = NotOwnReason(path, st)).empty()) {
        if (reason->empty()) *reason = Reason(path, errno);
        close(folder);
        return FolderHold::NotOwn;
    }
    const int lock = openat(folder, kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int openError = errno;
    close(folder);
    if (lock < 0) {
        *reason = Reason(path + "/" + kLockFile, openError);
        return FolderHold::Failed;
    }
    struct flock whole = WholeFile(F_WRLCK);
    if (fcntl(lock, F_SETLK, &whole) != 0) {
        const int error = errno;
        const long holder = error == EACCES || error == EAGAIN ? Holder(lock) : 0;
        close(lock);
        if (holder == 0) {
            *reason = Reason(path + "/" + kLockFile, error);
            return FolderHold::Failed;
        }
        *reason = path + " is in use by another worker" +
                  (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string());
        return FolderHold::InUse;
    }
    path_ = path;
    lock_ = lock;
    return FolderHold::Held;
}

bool OwnFolder::StillHeld() const {
    if (lock_ < 0) return false;
    struct stat folder, held, there;
    if (lstat(path_.c_str(), &folder) != 0 || !NotOwnReason(path_, folder).empty()) return false;
    if (fstat(static_cast<int>(lock_), &held) != 0) return false;
    if (lstat((path_ + "/" + kLockFile).c_str(), &there) != 0) return false;
    return held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

void OwnFolder::Release() {
    if (lock_ >= 0) close(static_cast<int>(lock_));  // and the lock with it
    lock_ = -1;
    path_.clear();
}

bool FolderHeldElsewhere(const std::string &path, long *holder) {
    *holder = 0;
    const int lock = open((path + "/" + kLockFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0) return false;
    const long found = Holder(lock);
    close(lock);  // this process held no lock on it, so none goes
    if (found > 0) *holder = found;
    return found != 0;
}

}  // namespace rukht
#endif
