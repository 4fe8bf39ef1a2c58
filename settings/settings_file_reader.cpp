// Reading a settings file: at most kSettingsFileLimit bytes, then pieces of at most 611
// characters, each cut at its line feed and split at its first TAB; exact key matching; later
// lines win.
#include <cstring>
#include <string>

#include "settings/password_forms.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "settings/text_field.h"

namespace rukht {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Leading blanks, an optional sign, decimal digits up to the first other character; no
// digits give 0. Values beyond the 32-bit range stop at its ends.
int32_t ReadInteger(const char *text) {
    while (IsBlank(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int64_t n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        n = n * 10 + (*text - '0');
        if (n > INT64_C(2147483648)) n = INT64_C(2147483648);
    }
    if (negative) n = -n;
    if (n > INT32_MAX) n = INT32_MAX;
    return static_cast<int32_t>(n);
}

void SetField(const SettingKey &key, const char *value, ComSetting *setting) {
    char *field = reinterpret_cast<char *>(setting) + key.offset;
    switch (key.kind) {
    case SettingValueKind::Integer: {
        int32_t n = ReadInteger(value);
        std::memcpy(field, &n, sizeof n);
        break;
    }
    case SettingValueKind::ItemNumber: {
        int16_t n = static_cast<int16_t>(static_cast<uint16_t>(ReadInteger(value)));
        std::memcpy(field, &n, sizeof n);
        break;
    }
    case SettingValueKind::Text: CopyTextField(field, key.size, value, std::strlen(value)); break;
    case SettingValueKind::Password: DecodePassword(value, std::strlen(value), field); break;
    }
}

}  // namespace

void ApplySettingLine(const char *line, ComSetting *setting) {
    const char *tab = std::strchr(line, '\t');
    size_t keyLength = tab ? static_cast<size_t>(tab - line) : std::strlen(line);
    const SettingKey *key = FindSettingKey(line, keyLength);
    if (key) SetField(*key, tab ? tab + 1 : "", setting);
}

namespace {

// The stream's bytes, but never more than one past the limit: an endless device ends there.
std::string ReadBounded(FILE *file) {
    std::string bytes;
    char chunk[4096];
    size_t n;
    while (bytes.size() <= kSettingsFileLimit && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, n);
    return bytes;
}

// Applies the bytes line by line as a stream read in the library's text mode through a buffer
// of 612 bytes delivers them: a piece is at most 611 characters, up to and with its line
// feed; a CR LF at its end (also when the LF is the next piece's first byte) is its line end.
void ApplySettingsText(const std::string &bytes, ComSetting *setting) {
    const size_t pieceChars = static_cast<size_t>(kSettingsPieceChars);
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = at + (bytes.size() - at < pieceChars ? bytes.size() - at : pieceChars);
        if (const void *feed = std::memchr(bytes.data() + at, '\n', end - at))
            end = static_cast<size_t>(static_cast<const char *>(feed) - bytes.data()) + 1;
        std::string piece = bytes.substr(at, end - at);
        at = end;
        if (piece.back() == '\n') {
            piece.pop_back();
            if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        } else if (piece.back() == '\r' && at < bytes.size() && bytes[at] == '\n') {
            piece.pop_back();  // a full piece that stops between CR and LF: still its line end
            ++at;
        }
        ApplySettingLine(piece.c_str(), setting);
    }
}

}  // namespace

SettingsRead ReadSettings(FILE *file, ComSetting *setting) {
    const std::string bytes = ReadBounded(file);
    if (bytes.size() > kSettingsFileLimit) return SettingsRead::TooLarge;
    std::memset(setting, 0, sizeof *setting);
    ApplySettingsText(bytes, setting);
    return std::ferror(file) ? SettingsRead::ReadError : SettingsRead::Read;
}

}  // namespace rukht
