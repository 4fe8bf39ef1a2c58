// The system calls the POSIX file back end makes to replace a file and to place one without
// replacing another, as a replaceable table: tests install a wrapper that makes a chosen call
// fail (no inode left for a new file, no space for the new content, a folder that refuses new
// files, a file system without the rename that refuses a taken name or without hard links)
// without a failing disk.
#pragma once
#if !defined(_WIN32)

#include <sys/types.h>

#include <cstddef>

namespace rukht {

struct PosixFileCalls {
    int (*open)(const char *path, int flags, mode_t mode);  // -1 and errno, as open(2)
    ssize_t (*write)(int fd, const void *data, size_t length);
    // Reserves the blocks of [offset, offset + length) so later writes there cannot run out
    // of space; 0 or an error number, as posix_fallocate.
    int (*reserve)(int fd, off_t offset, off_t length);
    int (*fsync)(int fd);
    int (*rename)(const char *from, const char *to);
    // renameat2 with RENAME_NOREPLACE: EEXIST when `to` is taken; EINVAL or ENOSYS where the
    // file system or the kernel has no such rename.
    int (*renameNoReplace)(const char *from, const char *to);
    int (*link)(const char *from, const char *to);  // as link(2): EPERM where there are no hard links
};

// The table in use: the system's own calls unless a test installed another.
const PosixFileCalls &FileCalls();
const PosixFileCalls &PlatformFileCalls();
// Installs a table (null restores the system's own). The table must outlive its use.
void SetFileCallsForTesting(const PosixFileCalls *calls);

}  // namespace rukht
#endif
