// The identity of a file on POSIX: stat's st_rdev for device nodes, st_dev and st_ino otherwise.
#if !defined(_WIN32)
#include "platform/same_file.h"

#include <sys/stat.h>

namespace rukht {

bool NameTheSameFile(const std::string &first, const std::string &second) {
    struct stat a, b;
    if (stat(first.c_str(), &a) != 0 || stat(second.c_str(), &b) != 0) return false;
    const bool devices = S_ISCHR(a.st_mode) || S_ISBLK(a.st_mode);
    if (devices) return (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) && a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace rukht
#endif
