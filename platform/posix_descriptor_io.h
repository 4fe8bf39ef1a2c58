// Whole reads and writes on POSIX file descriptors, for the POSIX back ends: short transfers
// and interrupted calls are carried on until everything has moved.
#pragma once
#if !defined(_WIN32)

#include <sys/types.h>

#include <cstddef>

namespace rukht {

// False at an error or at the end of the file before `length` bytes arrived.
bool ReadFully(int fd, void *out, size_t length);
bool WriteFully(int fd, const void *data, size_t length);
// The same through a given write call (a replaceable table's).
bool WriteFully(int fd, const void *data, size_t length, ssize_t (*writeCall)(int fd, const void *data, size_t length));

}  // namespace rukht
#endif
