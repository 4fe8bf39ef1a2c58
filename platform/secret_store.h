// The per-user secret store: protects a short byte string (the database password of a
// settings file) so that only the same user on the same machine can recover it.
#pragma once

#include <cstddef>
#include <string>

namespace rukht {

// Longest protected text a settings line can carry (611 characters less "mdb.pwd" and TAB).
constexpr size_t kMaxProtectedText = 603;

// Protects `length` bytes. The text starts with '$' (never a hexadecimal digit), then a tag
// naming the scheme, then printable ASCII; for 63 bytes it stays well within
// kMaxProtectedText. False (and an empty text) when the store is unusable.
bool ProtectSecret(const char *data, size_t length, std::string *text);

// Recovers what ProtectSecret gave. False (and an empty result) for a text that this user's
// key did not make, that is damaged or of the wrong form; never partial data.
bool RecoverSecret(const char *text, std::string *data);

// Tests point the key folder elsewhere (a native path); null restores the user's own
// configuration folder.
void SetSecretKeyFolder(const char *nativeFolder);

// The frame of a protected text, the same on every platform (secret_store.cpp): "$", the
// scheme's tag, "$", then the sealed bytes in base64. What seals and opens the bytes is the
// back end's (posix_secret_store.cpp: a key file and libsodium; win32_secret_store.cpp: the
// user's data protection), and so is the base64 form its texts have always had.
struct SecretScheme {
    const char *tag;       // "$S1$", "$D1$"
    bool urlSafeUnpadded;  // base64 with "-" and "_" and no "=" padding, else the standard form
};
const SecretScheme &PlatformSecretScheme();
// Seals `length` bytes into `sealed`; false when the store is unusable.
bool SealSecretBytes(const char *data, size_t length, std::string *sealed);
// Opens what SealSecretBytes made; false for bytes this user's key did not seal, never partial
// data.
bool OpenSecretBytes(const std::string &sealed, std::string *data);

// Base64 in the two forms of the schemes; decoding is strict (no other character, no stray
// bits) and false for anything else.
std::string EncodeBase64(const std::string &bytes, bool urlSafeUnpadded);
bool DecodeBase64(const char *text, size_t length, bool urlSafeUnpadded, std::string *bytes);

}  // namespace rukht
