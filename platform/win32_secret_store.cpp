// The secret store on Windows: the user's data protection (CryptProtectData), which ties the
// protected bytes to this user's logon credentials. Protected text: "$D1$" + base64 of the
// protected blob. The key folder of the POSIX store has no meaning here.
#if defined(_WIN32)
#include "platform/secret_store.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace rukht {
namespace {

constexpr char kTag[] = "$D1$";
constexpr size_t kTagLength = sizeof kTag - 1;
constexpr DWORD kBase64 = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;

// Base64 is ASCII: its characters are the same in every code page and in UTF-16.
bool Encode(const DATA_BLOB &blob, std::string *text) {
    DWORD length = 0;
    if (!CryptBinaryToStringW(blob.pbData, blob.cbData, kBase64, nullptr, &length)) return false;
    std::vector<wchar_t> encoded(length + 1);
    if (!CryptBinaryToStringW(blob.pbData, blob.cbData, kBase64, encoded.data(), &length))
        return false;
    const size_t n = wcsnlen(encoded.data(), length);
    *text = std::string(kTag) + std::string(encoded.data(), encoded.data() + n);
    return true;
}

bool Decode(const char *encoded, std::vector<BYTE> *bytes) {
    const std::wstring wide(encoded, encoded + std::strlen(encoded));
    DWORD length = 0;
    if (!CryptStringToBinaryW(wide.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &length, nullptr,
                              nullptr))
        return false;
    bytes->resize(length);
    if (!CryptStringToBinaryW(wide.c_str(), 0, CRYPT_STRING_BASE64, bytes->data(), &length, nullptr,
                              nullptr))
        return false;
    bytes->resize(length);
    return true;
}

}  // namespace

void SetSecretKeyFolder(const char *) {}

bool ProtectSecret(const char *data, size_t length, std::string *text) {
    text->clear();
    DATA_BLOB plain{static_cast<DWORD>(length),
                    reinterpret_cast<BYTE *>(const_cast<char *>(data))};
    DATA_BLOB sealed{0, nullptr};
    if (!CryptProtectData(&plain, L"RukHTCom", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &sealed))
        return false;
    bool ok = Encode(sealed, text) && text->size() <= kMaxProtectedText;
    LocalFree(sealed.pbData);
    if (!ok) text->clear();
    return ok;
}

bool RecoverSecret(const char *text, std::string *data) {
    data->clear();
    if (text == nullptr || std::strncmp(text, kTag, kTagLength) != 0) return false;
    const char *encoded = text + kTagLength;
    if (std::strlen(encoded) > kMaxProtectedText || *encoded == '\0') return false;
    std::vector<BYTE> bytes;
    if (!Decode(encoded, &bytes)) return false;
    DATA_BLOB sealed{static_cast<DWORD>(bytes.size()), bytes.data()};
    DATA_BLOB plain{0, nullptr};
    if (!CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &plain))
        return false;
    data->assign(reinterpret_cast<const char *>(plain.pbData), plain.cbData);
    SecureZeroMemory(plain.pbData, plain.cbData);
    LocalFree(plain.pbData);
    return true;
}

}  // namespace rukht
#endif
