// The protected text's frame, written once for every platform: the scheme's tag and the sealed
// bytes in base64, within the length a settings line can carry; the back end seals and opens.
#include "platform/secret_store.h"

#include <cstdint>
#include <cstring>

namespace rukht {
namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The terminating NUL is excluded first because strchr would find it at the end of the alphabet
// and return 64, which is no sextet.
int SextetOf(char c, const char *alphabet) {
    const char *at = c != '\0' ? std::strchr(alphabet, c) : nullptr;
    return at ? static_cast<int>(at - alphabet) : -1;
}

}  // namespace

std::string EncodeBase64(const std::string &bytes, bool urlSafeUnpadded) {
    const char *alphabet = urlSafeUnpadded ? kUrlSafe : kStandard;
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t group = 0;
        // A short last group is filled with zero bits on the right: the single byte 0x4D gives
        // 0x4D0000, whose first two sextets are 19 and 16, so "TQ==" or, unpadded, "TQ".
        for (size_t k = 0; k < 3; ++k) group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k) {
            // n bytes need n + 1 characters; the rest of the four are padding or left out.
            if (k <= n) text += alphabet[(group >> (18 - 6 * k)) & 0x3f];
            else if (!urlSafeUnpadded) text += '=';
        }
    }
    return text;
}

bool DecodeBase64(const char *text, size_t length, bool urlSafeUnpadded, std::string *bytes) {
    bytes->clear();
    const char *alphabet = urlSafeUnpadded ? kUrlSafe : kStandard;
    if (!urlSafeUnpadded) {
        if (length % 4 != 0) return false;
        size_t padding = 0;
        while (padding < 2 && length > padding && text[length - 1 - padding] == '=') ++padding;
        length -= padding;
    }
    // One character left over carries 6 bits, too few for a byte; two left over give one byte and
    // three give two.
    if (length % 4 == 1) return false;
    std::string decoded;
    decoded.reserve(length * 3 / 4);
    // Only the low `bits` bits of the group are still pending, 12 at most; older ones are never
    // cleared and simply shift out at the top. "TQ" makes 0x4D0 with 12 bits: 0x4D is taken and
    // the 4 zero bits remain, whereas "TR" leaves a 1 and is refused.
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = 0; i < length; ++i) {
        const int sextet = SextetOf(text[i], alphabet);
        if (sextet < 0) return false;
        group = (group << 6) | static_cast<uint32_t>(sextet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            decoded.push_back(static_cast<char>((group >> bits) & 0xff));
        }
    }
    // The bits left over past the last whole byte are zero in every text an encoder made.
    if ((group & ((1u << bits) - 1)) != 0) return false;
    *bytes = std::move(decoded);
    return true;
}

bool ProtectSecret(const char *data, size_t length, std::string *text) {
    text->clear();
    const SecretScheme &scheme = PlatformSecretScheme();
    std::string sealed;
    if (data == nullptr || !SealSecretBytes(data, length, &sealed)) return false;
    std::string framed = scheme.tag + EncodeBase64(sealed, scheme.urlSafeUnpadded);
    // The limit counts the tag as well as the base64, and a text over it is refused whole, leaving
    // *text empty.
    if (framed.size() > kMaxProtectedText) return false;
    *text = std::move(framed);
    return true;
}

bool RecoverSecret(const char *text, std::string *data) {
    data->clear();
    const SecretScheme &scheme = PlatformSecretScheme();
    const size_t tagLength = std::strlen(scheme.tag);
    // strncmp stops at the text's end, so one shorter than the tag does not match, and past this
    // check text + tagLength lies within the string.
    if (text == nullptr || std::strncmp(text, scheme.tag, tagLength) != 0) return false;
    const char *encoded = text + tagLength;
    const size_t encodedLength = std::strlen(encoded);
    std::string sealed;
    if (encodedLength == 0 || encodedLength > kMaxProtectedText ||
        !DecodeBase64(encoded, encodedLength, scheme.urlSafeUnpadded, &sealed))
        return false;
    return OpenSecretBytes(sealed, data);
}

}  // namespace rukht
