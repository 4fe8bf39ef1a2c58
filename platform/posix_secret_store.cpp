// The secret store on POSIX: a random 32-byte key per user, kept owner-only in
// ~/.config/RukHTCom/secret.key and made on first use, and libsodium's authenticated
// encryption (XSalsa20-Poly1305 with a random nonce). Protected text: "$S1$" + URL-safe base64
// without padding of nonce and sealed bytes (the frame is secret_store.cpp's). The home folder comes from the password database: the library
// reads no environment variable.
#if !defined(_WIN32)
#include "platform/secret_store.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/posix_descriptor_io.h"

namespace rukht {
namespace {

constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;
constexpr char kKeyFileName[] = "secret.key";

std::mutex g_folderLock;
std::string g_folderOverride;

struct Key {
    unsigned char bytes[kKeyBytes];
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

bool HomeFolder(std::string *home) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return false;
    *home = found->pw_dir;
    return true;
}

bool KeyFolder(std::string *folder, bool create) {
    {
        std::lock_guard<std::mutex> lock(g_folderLock);
        if (!g_folderOverride.empty()) {
            *folder = g_folderOverride;
            if (create && mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) return false;
            return true;
        }
    }
    std::string home;
    if (!HomeFolder(&home)) return false;
    std::string config = home + "/.config";
    *folder = config + "/RukHTCom";
    if (!create) return true;
    if (mkdir(config.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return mkdir(folder->c_str(), 0700) == 0 || errno == EEXIST;
}

// A key file is trusted only when it is a regular file of this user that nobody else may
// read or write, and of the exact size.
bool LoadKey(const std::string &path, Key *key) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0 &&
              st.st_size == static_cast<off_t>(kKeyBytes) && ReadFully(fd, key->bytes, kKeyBytes);
    close(fd);
    return ok;
}

// Writes a fresh key beside the final name and links it into place, so that two processes
// making the key at once end up sharing one and nobody reads a half-written file.
bool CreateKey(const std::string &folder, const std::string &path, Key *key) {
    randombytes_buf(key->bytes, kKeyBytes);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%ld.%08x", static_cast<long>(getpid()), randombytes_random());
    std::string temporary = folder + "/" + kKeyFileName + suffix;
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = WriteFully(fd, key->bytes, kKeyBytes) && fsync(fd) == 0;
    close(fd);
    bool placed = written && link(temporary.c_str(), path.c_str()) == 0;
    unlink(temporary.c_str());
    if (placed) return true;
    return LoadKey(path, key);  // another process was first, or linking failed: use theirs
}

bool ObtainKey(bool createMissing, Key *key) {
    if (sodium_init() < 0) return false;
    std::string folder;
    if (!KeyFolder(&folder, createMissing)) return false;
    std::string path = folder + "/" + kKeyFileName;
    if (LoadKey(path, key)) return true;
    if (!createMissing) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) return false;  // present but untrustworthy: keep it
    return CreateKey(folder, path, key);
}

}  // namespace

void SetSecretKeyFolder(const char *nativeFolder) {
    std::lock_guard<std::mutex> lock(g_folderLock);
    g_folderOverride = nativeFolder ? nativeFolder : "";
}

const SecretScheme &PlatformSecretScheme() {
    static const SecretScheme scheme{"$S1$", true};
    return scheme;
}

// The sealed bytes: the nonce, then the box (its authenticator and the sealed data).
bool SealSecretBytes(const char *data, size_t length, std::string *sealed) {
    sealed->clear();
    Key key;
    if (!ObtainKey(true, &key)) return false;
    std::vector<unsigned char> bytes(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + length);
    unsigned char *nonce = bytes.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(data),
                              length, nonce, key.bytes) != 0)
        return false;
    sealed->assign(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    return true;
}

bool OpenSecretBytes(const std::string &sealed, std::string *data) {
    data->clear();
    if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return false;
    Key key;
    if (!ObtainKey(false, &key)) return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(sealed.data());
    const size_t plainLength = sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    std::vector<unsigned char> plain(plainLength + 1);
    if (crypto_secretbox_open_easy(plain.data(), bytes + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, bytes, key.bytes) != 0)
        return false;
    data->assign(reinterpret_cast<const char *>(plain.data()), plainLength);
    sodium_memzero(plain.data(), plain.size());
    return true;
}

}  // namespace rukht
#endif
