// The two system calls PlaceFileWithoutReplacing (platform/files.h) is made of, which each
// back end supplies (posix_files.cpp, win32_files.cpp): a move that refuses a name already
// taken, and a second name for a file. The order in which they are tried is the placement's
// own (file_placement.cpp).
#pragma once

namespace rukht {

enum class MoveOutcome {
    Done,         // `to` names the file now
    Exists,       // something has the name `to`; nothing changed
    Unsupported,  // the system or the file system has no such call; nothing changed
    Failed,       // any other failure, the system's reason left for NoteOsError
};

// Moves `from` to `to` in one step unless `to` exists.
MoveOutcome MoveFileNoReplace(const char *from, const char *to);
// Makes `to` a second name of the file `from` unless `to` exists; `from` stays.
MoveOutcome LinkFileNoReplace(const char *from, const char *to);

}  // namespace rukht
