// Files on POSIX: paths converted to UTF-8 at this edge.
#if !defined(_WIN32)
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix_descriptor_io.h"
#include "platform/text_encoding.h"

namespace rukht {

FILE *OpenFile(const char *path, const char *mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    return std::fopen(NativePath(path).c_str(), mode);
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

namespace {

bool WriteAll(int fd, const ByteSpan *parts, int count) {
    for (int i = 0; i < count; ++i)
        if (!WriteFully(fd, parts[i].data, parts[i].size)) return false;
    return true;
}

// The file a path finally names: symbolic links followed, as far as they lead to something.
std::string FileBehindLinks(const std::string &native) {
    struct stat st;
    if (lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return native;
    char resolved[PATH_MAX];
    return realpath(native.c_str(), resolved) ? std::string(resolved) : native;
}

// A new, empty file beside the target, made with the permission bits the process's umask
// gives new files. -1 when the folder takes no new file.
int CreateFileBeside(const std::string &target, std::string *temp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = target + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".tmp";
        int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteInPlace(const std::string &native, const ByteSpan *parts, int count) {
    int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, parts, count);
    return close(fd) == 0 && ok;
}

}  // namespace

bool ReplaceFileContents(const char *path, const ByteSpan *parts, int count) {
    if (path == nullptr) return false;
    const std::string target = FileBehindLinks(NativePath(path));
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return WriteInPlace(target, parts, count);
    if (exists && access(target.c_str(), W_OK) != 0) return false;

    std::string temp;
    int fd = CreateFileBeside(target, &temp);
    if (fd < 0) return WriteInPlace(target, parts, count);
    bool ok = !exists || fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, parts, count) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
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
