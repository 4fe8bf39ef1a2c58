// Program download over the line (Redez8000 .SYN files): the download and its pieces that
// tests reach directly.
#pragma once

#include <cstdint>

#include "RukHTCom.h"

namespace rukht {

// The download behind RukHTDownloadProgSyn.
int32_t DownloadProgSyn(const char *htName, const char *folder, const char *fileName, const ComSet *comSet);

// The progress text of both program downloads: bytes done, bytes in all.
extern const char kProgramProgressFormat[];

// Message (into `message`, at least 64 bytes) and kept result for a block that was not
// answered with "ACK".
int32_t SynResultMessage(int32_t result, char *message);

// What the download makes sure of before it opens the line: the program file (a resolved
// path) and its companion can be opened, and the program holds every block its counts
// announce. 0, or HTE_FILE with the download's message (`message` 256 bytes).
int32_t CheckSynProgram(const char *path, char *message);

// The companion ".ini" path of a program file: its extension replaced, or ".ini" appended.
// False when it does not fit in capacity bytes.
bool SynCompanionPath(const char *programPath, char *out, int capacity);

}  // namespace rukht
