// The operating system's reason for the library's last failed opening of a device or file:
// the system's error code and its text, with the path. Kept beside the status block's result,
// so that a host can tell a missing device from one in use or a folder it may not write.
// Every exported transfer starts with none.
#pragma once

#include <cstdint>

namespace rukht {

// Right after a failed OS call on `path` (code page 932, may be null): keeps the calling
// thread's last system error (errno, GetLastError) with its text.
void NoteOsError(const char *path);

// Keeps `code` with `reason` for `path` (the back ends' NoteOsError ends here).
void KeepOsError(int32_t code, const char *path, const char *reason);

// Forgets the kept error.
void ClearOsError();

// The kept code, 0 for none; `text` (may be null) receives "PATH: REASON" (the reason alone
// without a path), cut at a whole character to fit `size` bytes with its NUL.
int32_t LastOsError(char *text, int32_t size);

}  // namespace rukht
