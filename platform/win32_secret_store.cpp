// The secret store on Windows: the user's data protection (CryptProtectData), which ties the
// protected bytes to this user's logon credentials. Protected text: "$D1$" + standard base64 of
// the protected blob (the frame is secret_store.cpp's). The key folder of the POSIX store has
// no meaning here.
#if defined(_WIN32)
#include "platform/secret_store.h"

#include <windows.h>
#include <wincrypt.h>

namespace rukht {

const SecretScheme &PlatformSecretScheme() {
    static const SecretScheme scheme{"$D1$", false};
    return scheme;
}

void SetSecretKeyFolder(const char *) {}

bool SealSecretBytes(const char *data, size_t length, std::string *sealed) {
    sealed->clear();
    DATA_BLOB plain{static_cast<DWORD>(length), reinterpret_cast<BYTE *>(const_cast<char *>(data))};
    DATA_BLOB blob{0, nullptr};
    if (!CryptProtectData(&plain, L"RukHTCom", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &blob))
        return false;
    sealed->assign(reinterpret_cast<const char *>(blob.pbData), blob.cbData);
    LocalFree(blob.pbData);
    return true;
}

bool OpenSecretBytes(const std::string &sealed, std::string *data) {
    data->clear();
    DATA_BLOB blob{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE *>(const_cast<char *>(sealed.data()))};
    DATA_BLOB plain{0, nullptr};
    if (!CryptUnprotectData(&blob, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain)) return false;
    data->assign(reinterpret_cast<const char *>(plain.pbData), plain.cbData);
    SecureZeroMemory(plain.pbData, plain.cbData);
    LocalFree(plain.pbData);
    return true;
}

}  // namespace rukht
#endif
