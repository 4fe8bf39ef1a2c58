// Files as the core and the programs see them: stdio streams opened by code page 932 path, the
// text mode of the library's files (CR LF line ends on every platform), file status queries,
// whole files replaced and files placed without replacing one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace rukht {

// fopen with a code page 932 path. Modes as fopen; add no 't' or 'b'.
FILE *OpenFile(const char *path, const char *mode);

// Text mode: lines end with CR LF when written; when read, a CR LF arrives as "\n" alone
// (as Windows' text mode delivers it). Reads at most size-1 characters,
// like fgets; returns false at the end of the file.
bool ReadTextLine(FILE *file, char *buffer, int size);
// Writes the text followed by the line end; true when everything was written.
bool WriteTextLine(FILE *file, const char *text);

enum class PathKind { None, File, Folder };
// None leaves the system's reason for NoteOsError (platform/os_error.h) right after.
PathKind QueryPath(const char *path);
// Size in bytes of an existing file, -1 when it cannot be queried.
int64_t FileSize(const char *path);
bool RemoveFile(const char *path);

// Size in bytes of the file under an open stream, its buffer flushed first; -1 when it cannot
// be told (a device, a failed flush).
int64_t StreamFileSize(FILE *file);
// Cuts the file under an open stream back to `size` bytes and drops whatever the stream still
// holds unwritten, so a write that failed half way leaves nothing of itself; the next write goes
// on at `size`. False when the file cannot be cut.
bool CutStreamBack(FILE *file, int64_t size);
// After a write that failed: drops whatever the stream still holds unwritten and reads the last
// bytes of the file that lie at or after `from`, at most `capacity` of them, into `out`: *got
// bytes from *start to the file's end (none when the file ends before `from`). The stream must
// be open for reading too; the next write goes on at the file's end. False when the file cannot
// be read so (a device, a stream opened for writing only).
bool ReadStreamEnd(FILE *file, int64_t from, char *out, size_t capacity, int64_t *start, size_t *got);

// Writes a whole file so that a failed write leaves the old file as it was: the bytes go into
// a new file in the same folder (under a short name of its own, whatever the target's length),
// which takes the old one's place only once all of them are written and on disk. An existing
// file keeps its permission bits, and a symbolic link keeps pointing at the (rewritten) file it
// names. A file that may not be written is left alone (false). When the new copy cannot be
// made or written (no inode, no space, ...), false and the old file is untouched. Only where
// the folder refuses new files while the file may be written is the file written in place,
// after the space for the new content has been reserved. True when everything was written.
struct ByteSpan {
    const void *data;
    size_t size;
};
bool ReplaceFileContents(const char *path, const ByteSpan *parts, int count);

// The same for content made while it is written, so that a large file need not be held in
// memory whole: `produce` is called once and hands the bytes, `size` of them in all, to the
// writer it is given, piece by piece in order. False from `produce` or from a piece, an exception
// from `produce`, or another size than announced fails the whole: the old file stays as it was,
// except where it is written in place, which it then is in part.
class ContentWriter {
  public:
    virtual bool Write(const void *data, size_t size) = 0;

  protected:
    ~ContentWriter() = default;
};
bool ReplaceFileContents(const char *path, uint64_t size, const std::function<bool(ContentWriter &)> &produce);

// A file that is to take another's place only once it is complete (an upload that overwrites)
// is written beside it, in the same folder, and renamed over it at the end; these are the calls
// that needs. The policy (names, when to rename, what is kept) belongs to the caller.

// What stands under a path that a new file is to replace.
enum class FileToReplace {
    None,         // nothing: the new file gets the name
    Regular,      // a regular file that may be written
    Special,      // a device, a pipe or a folder: written (or refused) as it is, never replaced
    NotWritable,  // a regular file that may not be written
};
// `out` (capacity bytes) receives the path of the file itself, symbolic links followed, so
// that a link keeps pointing at the file it names. Special when that path does not fit.
// NotWritable keeps the system's reason for NoteOsError's reader.
FileToReplace QueryFileToReplace(const char *path, char *out, int capacity);

enum class NewFileOutcome { Made, NameTaken, FolderRefuses, Failed };
// Makes `path` a new, empty file, open for writing in the library's binary mode; never opens
// a file that is already there (NameTaken). With `like` naming an existing file, the new one
// gets its permission bits. FolderRefuses: the folder takes no new file from this process (no
// right to write in it); Failed: anything else (no inode, no space, a name too long). Null
// unless Made; the system's reason is then kept for NoteOsError's reader.
FILE *CreateNewFile(const char *path, const char *like, NewFileOutcome *outcome);

// Puts everything written to the stream on the disk itself (the stream's buffer and the
// system's cache); false when that failed.
bool SyncStream(FILE *file);

// Renames `from` over `to` in the same folder in one step: `to` names the old file or the new
// one, never none. The folder's entry is put on disk where the system allows it.
bool RenameOver(const char *from, const char *to);

// Full path of the running program's executable, code page 932 when convertible.
bool ExecutablePath(char *out, int capacity);

// Gives the file `from` the name `to` only while nothing has that name, so that an existing
// file is never replaced, not even one that appeared an instant before: in one step where the
// system moves a file that way (renameat2 with RENAME_NOREPLACE, MoveFileEx), else by a second
// name made for the file (a hard link, which cannot replace anything either) after which
// `from` goes. Taken leaves both files as they were. Failed (the names are on different
// volumes, the folder is gone, the file system has neither way ...) keeps the system's reason
// (LastOsError, platform/os_error.h) and leaves `from` where it was.
enum class Placement { Placed, Taken, Failed };
Placement PlaceFileWithoutReplacing(const char *from, const char *to);

}  // namespace rukht
