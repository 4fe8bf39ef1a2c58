// PC-side paths: completing a relative file name against the host program's folder, telling
// whether a path names an existing file or folder, and reducing a name that came from the line
// to a plain file name.
#pragma once

namespace rukht {

// Folder and file name joined and completed into `out` (capacity bytes, NUL included).
// On Linux "/" separates, an absolute path begins with "/", and ':' has no meaning; a relative
// result is completed with ModuleFolder(). A trailing separator is removed.
void ResolveFilePath(const char *folder, const char *name, char *out, int capacity);

// The last separator of the path ('/' on Linux, '\\' on Windows), found character by
// character; null when it has none.
const char *LastPathSeparator(const char *path);

// The part before the last separator into `folder`, the part after it into `name` (each
// capacity bytes); without a separator the whole path is the folder and the name is empty.
void SplitAtLastSeparator(const char *path, char *folder, char *name, int capacity);

// True when the path names an existing file (not a folder).
bool FileExists(const char *path);
// True when the path names an existing folder.
bool FolderExists(const char *path);
// True when the path names an existing file, or nothing in a folder that exists: as far as
// the names go, a file can be opened there for writing.
bool FileCanBeMade(const char *path);

// A name from outside (the terminal's announced file name) as a plain file name that stays
// inside whatever folder it is joined to: only the part after the last '/', '\' or ':' is
// kept, control bytes and broken double-byte characters are dropped, and a name left empty
// or made of dots only becomes empty. `out` holds capacity bytes.
void PlainFileName(const char *name, char *out, int capacity);

}  // namespace rukht
