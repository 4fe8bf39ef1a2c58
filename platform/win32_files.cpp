// Files on Windows: paths are code page 932, converted to UTF-16 with that code page's own table
// (platform/win32_wide_text.h) for the wide functions, so that a name means the same file on a
// system of any ANSI code page. A path that is not code page 932 names no file. Every stream is
// opened in binary mode: the library writes its CR LF line ends itself, and text mode would
// make each one CR CR LF.
#if defined(_WIN32)
#include "platform/file_moves.h"
#include "platform/files.h"
#include "platform/native_files.h"
#include "platform/os_error.h"
#include "platform/text_encoding.h"
#include "platform/win32_wide_text.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace rukht {

namespace {

// The wide form of a path; false (the system's error set) for one that is not code page 932.
bool WidePath(const char *path, std::wstring *wide) {
    if (WideOfCp932(path, wide)) return true;
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
}

DWORD Attributes(const std::string &path) {
    std::wstring wide;
    return WidePath(path.c_str(), &wide) ? GetFileAttributesW(wide.c_str()) : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

FILE *OpenFile(const char *path, const char *mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    std::wstring binary(mode, mode + std::strlen(mode));
    if (binary.find(L'b') == std::wstring::npos) binary += L'b';
    std::wstring wide;
    FILE *file = WidePath(path, &wide) ? _wfopen(wide.c_str(), binary.c_str()) : nullptr;
    if (file == nullptr) NoteOsError(path);
    return file;
}

PathKind QueryPath(const char *path) {
    if (path == nullptr || *path == '\0') return PathKind::None;
    DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::None;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

int64_t FileSize(const char *path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    std::wstring wide;
    if (path == nullptr || !WidePath(path, &wide) || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool RemoveFile(const char *path) {
    std::wstring wide;
    return path && WidePath(path, &wide) && DeleteFileW(wide.c_str());
}

namespace {

HANDLE StreamHandle(FILE *file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

}  // namespace

int64_t StreamFileSize(FILE *file) {
    if (std::fflush(file) != 0) return -1;
    HANDLE handle = StreamHandle(file);
    LARGE_INTEGER size{};
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size))
        return -1;
    return size.QuadPart;
}

// The runtime's flush empties the stream's buffer whether or not the write succeeded, so after
// it nothing of a failed write is left to reach the file at the close.
bool CutStreamBack(FILE *file, int64_t size) {
    std::fflush(file);
    std::clearerr(file);
    HANDLE handle = StreamHandle(file);
    LARGE_INTEGER at{};
    at.QuadPart = size;
    return handle != INVALID_HANDLE_VALUE && SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) &&
           SetEndOfFile(handle) && fseeko64(file, size, SEEK_SET) == 0;
}

bool ReadStreamEnd(FILE *file, int64_t from, char *out, size_t capacity, int64_t *start, size_t *got) {
    std::fflush(file);  // empties the buffer, written or not (see above)
    std::clearerr(file);
    *start = 0;
    *got = 0;
    HANDLE handle = StreamHandle(file);
    LARGE_INTEGER size{};
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size))
        return false;
    const int64_t end = size.QuadPart;
    *start = std::min(end, std::max(from, end - static_cast<int64_t>(capacity)));
    if (fseeko64(file, *start, SEEK_SET) != 0) return false;
    *got = std::fread(out, 1, static_cast<size_t>(end - *start), file);
    const bool read = !std::ferror(file);
    std::clearerr(file);
    return fseeko64(file, 0, SEEK_END) == 0 && read;
}

namespace {

HANDLE CreateForWriting(const std::string &path, DWORD disposition) {
    std::wstring wide;
    if (!WidePath(path.c_str(), &wide)) return INVALID_HANDLE_VALUE;
    return CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool MoveOver(const std::string &from, const std::string &to) {
    std::wstring wideFrom, wideTo;
    return WidePath(from.c_str(), &wideFrom) && WidePath(to.c_str(), &wideTo) &&
           MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void RemoveQuietly(const std::string &path) {
    std::wstring wide;
    if (WidePath(path.c_str(), &wide)) DeleteFileW(wide.c_str());
}

HANDLE Handle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }
NativeFile Native(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? kNoNativeFile : reinterpret_cast<NativeFile>(handle);
}

bool MoveTo(HANDLE file, uint64_t offset) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

// The calls of a whole file's replacement (file_replacement.cpp), on handles; the native form of
// a path is the library's code page 932, converted for each call.
bool InspectReplaceTarget(const char *path, ReplaceTarget *target) {
    std::wstring wide;
    if (!WidePath(path, &wide)) return false;
    target->native = path;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        target->kind = ReplaceTarget::Kind::Missing;
        return true;
    }
    target->kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ReplaceTarget::Kind::Folder : ReplaceTarget::Kind::Regular;
    target->writable = !(attributes & FILE_ATTRIBUTE_READONLY);
    return true;
}

// Found character by character: the second byte of a double-byte character may be the
// separator's byte.
std::string NativeFolderOf(const std::string &native) {
    const char *last = FindLastCp932Character(native.c_str(), native.size(), "\\/:");
    return last ? native.substr(0, static_cast<size_t>(last - native.c_str()) + 1) : std::string();
}

unsigned long ProcessNumber() { return GetCurrentProcessId(); }

NativeFile CreateNativeFile(const std::string &native, NewFileOutcome *outcome) {
    const HANDLE file = CreateForWriting(native, CREATE_NEW);
    if (file != INVALID_HANDLE_VALUE) {
        *outcome = NewFileOutcome::Made;
        return Native(file);
    }
    const DWORD error = GetLastError();
    *outcome = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NewFileOutcome::NameTaken
               : error == ERROR_ACCESS_DENIED                              ? NewFileOutcome::FolderRefuses
                                                                           : NewFileOutcome::Failed;
    return kNoNativeFile;
}

NativeFile OpenNativeForWriting(const std::string &native) { return Native(CreateForWriting(native, OPEN_EXISTING)); }

// A new file's rights come from its folder on Windows.
bool TakeNativePermissions(NativeFile, const std::string &) { return true; }

bool WriteNative(NativeFile file, const void *data, size_t size) {
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(Handle(file), bytes, chunk, &written, nullptr) || written == 0) return false;
        bytes += written;
        size -= written;
    }
    return true;
}

// The file is extended to the new content's size when it is smaller, then written from the start.
bool ReserveNative(NativeFile file, uint64_t size) {
    LARGE_INTEGER current{};
    if (!GetFileSizeEx(Handle(file), &current)) return false;
    if (static_cast<uint64_t>(current.QuadPart) < size && !(MoveTo(Handle(file), size) && SetEndOfFile(Handle(file))))
        return false;
    return MoveTo(Handle(file), 0);
}

bool TruncateNative(NativeFile file, uint64_t size) { return MoveTo(Handle(file), size) && SetEndOfFile(Handle(file)); }

bool SyncNative(NativeFile file) { return FlushFileBuffers(Handle(file)) != 0; }

bool CloseNative(NativeFile file) { return CloseHandle(Handle(file)) != 0; }

bool RenameNativeOver(const std::string &from, const std::string &to) { return MoveOver(from, to); }

void RemoveNative(const std::string &native) { RemoveQuietly(native); }

MoveOutcome MoveFileNoReplace(const char *from, const char *to) {
    std::wstring wideFrom, wideTo;
    if (!WidePath(from, &wideFrom) || !WidePath(to, &wideTo)) return MoveOutcome::Failed;
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH)) return MoveOutcome::Done;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return MoveOutcome::Exists;
    return MoveOutcome::Failed;
}

// MoveFileEx refuses a taken name by itself: the second way is never needed.
MoveOutcome LinkFileNoReplace(const char *, const char *) { return MoveOutcome::Unsupported; }

FileToReplace QueryFileToReplace(const char *path, char *out, int capacity) {
    if (path == nullptr || *path == '\0' || capacity <= 0) return FileToReplace::Special;
    const size_t length = std::strlen(path);
    if (length >= static_cast<size_t>(capacity)) return FileToReplace::Special;
    std::memcpy(out, path, length + 1);
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileToReplace::None;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileToReplace::Special;
    if (!(attributes & FILE_ATTRIBUTE_READONLY)) return FileToReplace::Regular;
    SetLastError(ERROR_ACCESS_DENIED);
    NoteOsError(path);
    return FileToReplace::NotWritable;
}

// The runtime's stream over a handle of CreateFileW, so that the file is made only when new.
FILE *CreateNewFile(const char *path, const char *, NewFileOutcome *outcome) {
    *outcome = NewFileOutcome::Failed;
    if (path == nullptr || *path == '\0') return nullptr;
    std::wstring wide;
    HANDLE handle = WidePath(path, &wide) ? CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)
                                          : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        NoteOsError(path);
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) *outcome = NewFileOutcome::NameTaken;
        if (error == ERROR_ACCESS_DENIED) *outcome = NewFileOutcome::FolderRefuses;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    FILE *file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) _close(fd);
        else CloseHandle(handle);
        RemoveQuietly(path);
        return nullptr;
    }
    *outcome = NewFileOutcome::Made;
    return file;
}

bool SyncStream(FILE *file) {
    if (file == nullptr || std::fflush(file) != 0) return false;
    HANDLE handle = StreamHandle(file);
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

bool RenameOver(const char *from, const char *to) { return from != nullptr && to != nullptr && MoveOver(from, to); }

// A program whose path has a character that code page 932 lacks has no path in the library's
// texts (false).
bool ExecutablePath(char *out, int capacity) {
    if (capacity <= 0) return false;
    out[0] = '\0';
    wchar_t wide[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, wide, sizeof wide / sizeof wide[0]);
    std::string path;
    if (n == 0 || n >= sizeof wide / sizeof wide[0] || !Cp932OfWide(std::wstring_view(wide, n), &path) ||
        path.size() >= static_cast<size_t>(capacity))
        return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace rukht
#endif
