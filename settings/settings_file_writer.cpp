// Writing a settings file: the version line, then every key in file order.
#include <cstring>
#include <string>

#include "settings/password_forms.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "settings/text_field.h"

namespace rukht {
namespace {

constexpr char kVersionLine[] = "VERSION\tRukHTCom V1.00.00";
constexpr char kLineEnd[] = "\r\n";

// A text as it stands in its field, up to its NUL; a line feed inside it would start a new
// line of the file, so the value ends there.
std::string TextValue(const char *field, size_t size) {
    size_t length = TextFieldLength(field, size);
    if (const void *lf = std::memchr(field, '\n', length)) length = static_cast<const char *>(lf) - field;
    return std::string(field, length);
}

// The value of one key; false when the password could not be protected.
bool FieldValue(const SettingKey &key, const ComSetting &setting, std::string *value) {
    const char *field = reinterpret_cast<const char *>(&setting) + key.offset;
    switch (key.kind) {
    case SettingValueKind::Integer: {
        int32_t n;
        std::memcpy(&n, field, sizeof n);
        *value = std::to_string(n);
        return true;
    }
    case SettingValueKind::ItemNumber: {
        int16_t n;
        std::memcpy(&n, field, sizeof n);
        *value = std::to_string(n);
        return true;
    }
    case SettingValueKind::Text: *value = TextValue(field, key.size); return true;
    case SettingValueKind::Password: return EncodePassword(field, value);
    }
    return true;
}

}  // namespace

bool SettingsText(const ComSetting *setting, std::string *text) {
    bool ok = true;
    *text = std::string(kVersionLine) + kLineEnd;
    std::string value;
    const SettingKey *keys = SettingKeys();
    for (int i = 0; i < kSettingKeyCount; ++i) {
        if (!FieldValue(keys[i], *setting, &value)) ok = false;
        *text += std::string(keys[i].name) + '\t' + value + kLineEnd;
    }
    return ok;
}

}  // namespace rukht
