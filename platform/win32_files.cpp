// Files on Windows: paths are code page 932 and go to the ANSI functions as they stand (the
// ANSI code page of a Japanese system is 932). Every stream is opened in binary mode: the
// library writes its CR LF line ends itself, and text mode would make each one CR CR LF.
#if defined(_WIN32)
#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/text_encoding.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

namespace rukht {

FILE *OpenFile(const char *path, const char *mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    std::string binary = mode;
    if (binary.find('b') == std::string::npos) binary += 'b';
    FILE *file = std::fopen(path, binary.c_str());
    if (file == nullptr) NoteOsError(path);
    return file;
}

PathKind QueryPath(const char *path) {
    if (path == nullptr || *path == '\0') return PathKind::None;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::None;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

int64_t FileSize(const char *path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path == nullptr || !GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool RemoveFile(const char *path) { return path && DeleteFileA(path); }

namespace {

HANDLE StreamHandle(FILE *file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}

}  // namespace

int64_t StreamFileSize(FILE *file) {
    if (std::fflush(file) != 0) return -1;
    HANDLE handle = StreamHandle(file);
    LARGE_INTEGER size{};
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileSizeEx(handle, &size))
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

namespace {

bool WriteAll(HANDLE file, const ByteSpan *parts, int count) {
    for (int i = 0; i < count; ++i) {
        const auto *bytes = static_cast<const char *>(parts[i].data);
        size_t left = parts[i].size;
        while (left > 0) {
            DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
            DWORD written = 0;
            if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
            bytes += written;
            left -= written;
        }
    }
    return true;
}

HANDLE CreateForWriting(const std::string &path, DWORD disposition) {
    return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// The folder part of a path with its separator ("" for a bare name), found character by
// character: the second byte of a double-byte character may be the separator's byte.
std::string FolderOf(const std::string &path) {
    const char *last = FindLastCp932Character(path.c_str(), path.size(), "\\/:");
    return last ? path.substr(0, static_cast<size_t>(last - path.c_str()) + 1) : std::string();
}

// A new, empty file in the target's folder, under a short name that never depends on the
// target's (a target near the length limit still gets one). INVALID_HANDLE_VALUE when the
// folder takes no new file.
HANDLE CreateFileBeside(const std::string &target, std::string *temp) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = folder + ".rukht-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter) + ".tmp";
        HANDLE file = CreateForWriting(*temp, CREATE_NEW);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Overwrites an existing file in place, for a folder that takes no new file. The file is first
// extended to the new content's size, so a full disk fails while the old content is still
// whole; it is cut to that size once written.
bool WriteInPlace(const std::string &path, const ByteSpan *parts, int count) {
    HANDLE file = CreateForWriting(path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{}, start{};
    for (int i = 0; i < count; ++i) size.QuadPart += static_cast<LONGLONG>(parts[i].size);
    LARGE_INTEGER current{};
    bool ok = GetFileSizeEx(file, &current);
    if (ok && size.QuadPart > current.QuadPart)
        ok = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    ok = ok && SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && WriteAll(file, parts, count) &&
         SetEndOfFile(file) && FlushFileBuffers(file);
    return CloseHandle(file) && ok;
}

}  // namespace

bool ReplaceFileContents(const char *path, const ByteSpan *parts, int count) {
    if (path == nullptr || *path == '\0') return false;
    const std::string target = path;
    const DWORD attributes = GetFileAttributesA(path);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return false;

    std::string temp;
    HANDLE file = CreateFileBeside(target, &temp);
    if (file == INVALID_HANDLE_VALUE) {
        // Only a folder that refuses new files while the file itself may be written is written
        // in place; a full disk or any other failure keeps the old file.
        if (GetLastError() != ERROR_ACCESS_DENIED || !exists) return false;
        return WriteInPlace(target, parts, count);
    }
    bool ok = WriteAll(file, parts, count) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    ok = ok && MoveFileExA(temp.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(temp.c_str());
    return ok;
}

FileToReplace QueryFileToReplace(const char *path, char *out, int capacity) {
    if (path == nullptr || *path == '\0' || capacity <= 0) return FileToReplace::Special;
    const size_t length = std::strlen(path);
    if (length >= static_cast<size_t>(capacity)) return FileToReplace::Special;
    std::memcpy(out, path, length + 1);
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileToReplace::None;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileToReplace::Special;
    if (!(attributes & FILE_ATTRIBUTE_READONLY)) return FileToReplace::Regular;
    SetLastError(ERROR_ACCESS_DENIED);
    NoteOsError(path);
    return FileToReplace::NotWritable;
}

// The runtime's stream over a handle of CreateFileA, so that the file is made only when new.
FILE *CreateNewFile(const char *path, const char *, NewFileOutcome *outcome) {
    *outcome = NewFileOutcome::Failed;
    if (path == nullptr || *path == '\0') return nullptr;
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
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
        DeleteFileA(path);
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

bool RenameOver(const char *from, const char *to) {
    return from != nullptr && to != nullptr &&
           MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool ExecutablePath(char *out, int capacity) {
    if (capacity <= 0) return false;
    out[0] = '\0';
    DWORD n = GetModuleFileNameA(nullptr, out, static_cast<DWORD>(capacity));
    if (n == 0 || n >= static_cast<DWORD>(capacity)) {
        out[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace rukht
#endif
