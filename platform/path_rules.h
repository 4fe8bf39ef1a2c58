// The platform's rules for paths and devices, kept here once: the separator between a folder
// and a name, what makes a path absolute, and the device a port number names by default.
// Paths are code page 932 text; a double-byte character whose second byte equals the
// separator's is never a separator (callers step through the text character by character).
#pragma once

#include <cstddef>

namespace rukht {

// '/' on POSIX, '\' on Windows.
char PathSeparator();
// The separator as a one-character text.
const char *PathSeparatorText();

// POSIX: begins with '/'. Windows: begins with '\' or names a drive (contains ':').
bool IsAbsolutePath(const char *path);

// The device behind port number 1..8 unless the host mapped another: /dev/ttyS0../dev/ttyS7 on
// POSIX, the port COM1..COM8 itself on Windows. Writes at most capacity bytes, NUL included.
void DefaultPortDevice(int portNumber, char *out, size_t capacity);

}  // namespace rukht
