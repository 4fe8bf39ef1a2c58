// Files on POSIX: paths converted to UTF-8 at this edge.
#if !defined(_WIN32)
#include "platform/files.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_moves.h"
#include "platform/posix_descriptor_io.h"
#include "platform/os_error.h"
#include "platform/posix_file_calls.h"
#include "platform/text_encoding.h"

namespace rukht {

FILE *OpenFile(const char *path, const char *mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    FILE *file = std::fopen(NativePath(path).c_str(), mode);
    if (file == nullptr) NoteOsError(path);
    return file;
}

PathKind QueryPath(const char *path) {
    struct stat st;
    if (path == nullptr || stat(NativePath(path).c_str(), &st) != 0) return PathKind::None;
    return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::File;
}

int64_t FileSize(const char *path) {
    struct stat st;
    if (path == nullptr || stat(NativePath(path).c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool RemoveFile(const char *path) { return path && unlink(NativePath(path).c_str()) == 0; }

int64_t StreamFileSize(FILE *file) {
    struct stat st;
    if (std::fflush(file) != 0 || fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool CutStreamBack(FILE *file, int64_t size) {
    __fpurge(file);  // bytes a failed flush kept would otherwise be written at the close
    std::clearerr(file);
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0 &&
           fseeko(file, static_cast<off_t>(size), SEEK_SET) == 0;
}

bool ReadStreamEnd(FILE *file, int64_t from, char *out, size_t capacity, int64_t *start, size_t *got) {
    __fpurge(file);
    std::clearerr(file);
    *start = 0;
    *got = 0;
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int64_t end = static_cast<int64_t>(st.st_size);
    *start = std::min(end, std::max(from, end - static_cast<int64_t>(capacity)));
    const ssize_t n = end > *start ? pread(fileno(file), out, static_cast<size_t>(end - *start), *start) : 0;
    if (n < 0) return false;
    *got = static_cast<size_t>(n);
    return fseeko(file, 0, SEEK_END) == 0;
}

namespace {

using Producer = std::function<bool(ContentWriter &)>;

// Hands the produced bytes to the descriptor; true when exactly `size` of them were written.
bool WriteProduced(int fd, uint64_t size, const Producer &produce) {
    class DescriptorWriter : public ContentWriter {
    public:
        explicit DescriptorWriter(int fd) : fd_(fd) {}
        bool Write(const void *data, size_t size) override {
            if (!WriteFully(fd_, data, size, FileCalls().write)) return false;
            written_ += size;
            return true;
        }
        uint64_t written_ = 0;

    private:
        int fd_;
    } writer(fd);
    try {
        return produce(writer) && writer.written_ == size;
    } catch (...) {  // a producer that runs out of memory: the file is not replaced
        return false;
    }
}

// The file a path finally names: symbolic links followed, as far as they lead to something.
std::string FileBehindLinks(const std::string &native) {
    struct stat st;
    if (lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return native;
    char resolved[PATH_MAX];
    return realpath(native.c_str(), resolved) ? std::string(resolved) : native;
}

// The folder part of a path with its separator ("" for a bare name).
std::string FolderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A new, empty file in the target's folder, made with the permission bits the process's umask
// gives new files. Its name is short and never depends on the target's: a target name near
// the 255-byte limit still gets one. -1 (errno set) when the folder takes no new file.
int CreateFileBeside(const std::string &target, std::string *temp) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = folder + ".rukht-" + std::to_string(getpid()) + "-" +
                std::to_string(++counter) + ".tmp";
        int fd = FileCalls().open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// A device or pipe named as the target: written as it is, there is nothing to replace.
bool WriteToDevice(const std::string &native, uint64_t size, const Producer &produce) {
    int fd = FileCalls().open(native.c_str(), O_WRONLY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = WriteProduced(fd, size, produce);
    return close(fd) == 0 && ok;
}

// Overwrites an existing regular file in place, for a folder that takes no new file. The
// blocks for the new content are reserved first, so a full disk fails while the old content
// is still whole; after that only a failing device can leave the file part old, part new.
bool WriteInPlace(const std::string &native, uint64_t size, const Producer &produce) {
    int fd = FileCalls().open(native.c_str(), O_WRONLY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = size == 0 || FileCalls().reserve(fd, 0, static_cast<off_t>(size)) == 0;
    ok = ok && WriteProduced(fd, size, produce) && ftruncate(fd, static_cast<off_t>(size)) == 0 &&
         FileCalls().fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

// Puts the renamed entry itself on disk (the folder's own data); failure is not fatal, the
// file's content is already there.
void SyncFolder(const std::string &target) {
    const std::string folder = FolderOf(target);
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    FileCalls().fsync(fd);
    close(fd);
}

}  // namespace

bool ReplaceFileContents(const char *path, const ByteSpan *parts, int count) {
    uint64_t size = 0;
    for (int i = 0; i < count; ++i) size += parts[i].size;
    return ReplaceFileContents(path, size, [&](ContentWriter &writer) {
        for (int i = 0; i < count; ++i)
            if (!writer.Write(parts[i].data, parts[i].size)) return false;
        return true;
    });
}

bool ReplaceFileContents(const char *path, uint64_t size, const Producer &produce) {
    if (path == nullptr) return false;
    const std::string target = FileBehindLinks(NativePath(path));
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return WriteToDevice(target, size, produce);
    if (exists && access(target.c_str(), W_OK) != 0) return false;

    std::string temp;
    int fd = CreateFileBeside(target, &temp);
    if (fd < 0) {
        // Only a folder that refuses new files while the file itself may be written is a
        // reason to write in place; no inode, no space or any other failure keeps the old
        // file as it is.
        const bool folderRefuses = errno == EACCES || errno == EPERM;
        return exists && folderRefuses && WriteInPlace(target, size, produce);
    }
    bool ok = !exists || fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && WriteProduced(fd, size, produce) && FileCalls().fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && FileCalls().rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(target);
    return true;
}

MoveOutcome MoveFileNoReplace(const char *from, const char *to) {
    const std::string source = NativePath(from), target = NativePath(to);
    if (FileCalls().renameNoReplace(source.c_str(), target.c_str()) == 0) return MoveOutcome::Done;
    if (errno == EEXIST) return MoveOutcome::Exists;
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return MoveOutcome::Unsupported;
    return MoveOutcome::Failed;
}

MoveOutcome LinkFileNoReplace(const char *from, const char *to) {
    const std::string source = NativePath(from), target = NativePath(to);
    if (FileCalls().link(source.c_str(), target.c_str()) == 0) return MoveOutcome::Done;
    if (errno == EEXIST) return MoveOutcome::Exists;
    if (errno == EPERM || errno == EOPNOTSUPP) return MoveOutcome::Unsupported;  // no hard links there
    return MoveOutcome::Failed;
}

FileToReplace QueryFileToReplace(const char *path, char *out, int capacity) {
    if (path == nullptr || capacity <= 0) return FileToReplace::Special;
    const std::string native = NativePath(path);
    const std::string behind = FileBehindLinks(native);
    std::string text = path;
    if (behind != native && !Utf8ToCp932(behind, &text)) return FileToReplace::Special;
    if (text.size() >= static_cast<size_t>(capacity)) return FileToReplace::Special;
    std::memcpy(out, text.c_str(), text.size() + 1);
    struct stat st;
    if (stat(behind.c_str(), &st) != 0) return FileToReplace::None;
    if (!S_ISREG(st.st_mode)) return FileToReplace::Special;
    if (access(behind.c_str(), W_OK) == 0) return FileToReplace::Regular;
    NoteOsError(path);
    return FileToReplace::NotWritable;
}

FILE *CreateNewFile(const char *path, const char *like, NewFileOutcome *outcome) {
    *outcome = NewFileOutcome::Failed;
    if (path == nullptr) return nullptr;
    const std::string native = NativePath(path);
    const int fd = FileCalls().open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        NoteOsError(path);
        if (error == EEXIST) *outcome = NewFileOutcome::NameTaken;
        if (error == EACCES || error == EPERM) *outcome = NewFileOutcome::FolderRefuses;
        return nullptr;
    }
    // The bits of the file it replaces; a file system that keeps none leaves the umask's.
    struct stat st;
    if (like != nullptr && stat(NativePath(like).c_str(), &st) == 0) (void)fchmod(fd, st.st_mode & 07777);
    FILE *file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        unlink(native.c_str());
        return nullptr;
    }
    *outcome = NewFileOutcome::Made;
    return file;
}

bool SyncStream(FILE *file) {
    return file != nullptr && std::fflush(file) == 0 && FileCalls().fsync(fileno(file)) == 0;
}

bool RenameOver(const char *from, const char *to) {
    if (from == nullptr || to == nullptr) return false;
    const std::string target = NativePath(to);
    if (FileCalls().rename(NativePath(from).c_str(), target.c_str()) != 0) return false;
    SyncFolder(target);
    return true;
}

bool ExecutablePath(char *out, int capacity) {
    if (capacity <= 0) return false;
    out[0] = '\0';
    char native[4096];
    ssize_t n = readlink("/proc/self/exe", native, sizeof native - 1);
    if (n <= 0) return false;
    native[n] = '\0';
    std::string text;
    if (!Utf8ToCp932(native, &text)) text = native;
    if (static_cast<int>(text.size()) >= capacity) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace rukht
#endif
