// Whether two paths name one file: the same device node (whatever links or other nodes lead to
// it), or the same file of a file system. For the programs' checks of what they are given
// (rukht serve's jobs file names each serial device once). Paths are native.
#pragma once

#include <string>

namespace rukht {

// True when both paths exist and name the same device (their device numbers) or the same file
// (device and inode), symbolic links followed.
bool NameTheSameFile(const std::string &first, const std::string &second);

}  // namespace rukht
