// The system calls that ReplaceFileContents (platform/files.h) is made of, which each back end
// supplies (posix_files.cpp, win32_files.cpp) on its own form of a path and an open file: the
// policy itself (a new file beside the old one, written, put on disk and renamed over it; a
// folder that refuses new files written in place once the space is reserved) is written once,
// in file_replacement.cpp. Only the platform's own files include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

namespace rukht {

// A path as the system takes it (POSIX: UTF-8; Windows: the library's code page 932, converted
// to UTF-16 by each call), and an open file (a descriptor or a handle).
using NativeFile = intptr_t;
constexpr NativeFile kNoNativeFile = -1;

struct ReplaceTarget {
    enum class Kind { Missing, Regular, Folder, Device };
    std::string native;  // the file itself: on POSIX a symbolic link is followed
    Kind kind = Kind::Missing;
    bool writable = false;  // Regular: the process may write the file
};
// False when the path names nothing the system can take (not code page 932 on Windows).
bool InspectReplaceTarget(const char *path, ReplaceTarget *target);

// The folder part of a native path with its separator ("" for a bare name).
std::string NativeFolderOf(const std::string &native);
// A number of this process, for names of its own.
unsigned long ProcessNumber();

// A new, empty file, never one that is there already (NameTaken); FolderRefuses: the folder
// takes no new file from this process. kNoNativeFile unless Made.
NativeFile CreateNativeFile(const std::string &native, NewFileOutcome *outcome);
NativeFile OpenNativeForWriting(const std::string &native);
// The new file gets the permission bits of `like` (where the system has them).
bool TakeNativePermissions(NativeFile file, const std::string &like);
bool WriteNative(NativeFile file, const void *data, size_t size);
// Makes room for `size` bytes from the start, so that writing them cannot run out of space.
bool ReserveNative(NativeFile file, uint64_t size);
// Ends the file at `size` bytes.
bool TruncateNative(NativeFile file, uint64_t size);
// Puts what was written on the disk itself.
bool SyncNative(NativeFile file);
bool CloseNative(NativeFile file);
// Renames `from` over `to` in one step; the folder's entry is put on disk where the system
// allows it.
bool RenameNativeOver(const std::string &from, const std::string &to);
void RemoveNative(const std::string &native);

}  // namespace rukht
