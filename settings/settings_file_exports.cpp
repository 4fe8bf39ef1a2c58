// The exported settings-file operations: open the file, read or write the record, close it.
// A file that cannot be opened is reported in a message box and leaves everything untouched.
#include <cstdio>
#include <string>

#include "RukHTCom.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "settings/settings_file.h"

namespace rukht {

int ReportUnopenedSettingsFile() { return ShowMessageBox("ファイルがオープンできません", MessageButtons::Ok); }

// A file too large for a settings file: refused with a box of its own, and -1 whatever the
// box's answer, so that no caller mistakes it for a record read.
int32_t ReportOversizedSettingsFile() {
    ShowMessageBox("設定ファイルが大きすぎます（64 KB を超えています）", MessageButtons::Ok);
    return -1;
}

namespace {

// A folder opens as a stream on POSIX but is no settings file.
FILE *OpenSettingsFile(const char *path, const char *mode) {
    if (path == nullptr || QueryPath(path) == PathKind::Folder) return nullptr;
    return OpenFile(path, mode);
}

// Whether the file can be opened for writing, tried without changing it (a missing file is
// made, empty).
bool CanWriteSettingsFile(const char *path) {
    FILE *file = OpenSettingsFile(path, "a");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// 0 when everything went well and the file closed; -1 otherwise.
int32_t CloseSettingsFile(FILE *file, bool ok) {
    ok = ok && !std::ferror(file);
    return std::fclose(file) == 0 && ok ? 0 : -1;
}

}  // namespace
}  // namespace rukht

extern "C" {

RUKHT_API int32_t RUKHT_CALL RukHTComSettingGet(const char *path, ComSetting *setting) {
    if (setting == nullptr) return -1;
    FILE *file = rukht::OpenSettingsFile(path, "r");
    if (file == nullptr) return rukht::ReportUnopenedSettingsFile();
    const rukht::SettingsRead read = rukht::ReadSettings(file, setting);
    if (read == rukht::SettingsRead::TooLarge) {
        std::fclose(file);
        return rukht::ReportOversizedSettingsFile();
    }
    return rukht::CloseSettingsFile(file, read == rukht::SettingsRead::Read);
}

RUKHT_API int32_t RUKHT_CALL RukHTComSettingPut(const char *path, const ComSetting *setting) {
    if (setting == nullptr) return -1;
    const bool existed = rukht::QueryPath(path) != rukht::PathKind::None;
    if (!rukht::CanWriteSettingsFile(path)) return rukht::ReportUnopenedSettingsFile();
    std::string text;
    bool ok = rukht::SettingsText(setting, &text);
    // The new contents replace the old file only once written whole: a write that fails
    // (full disk) leaves the settings saved before.
    const rukht::ByteSpan contents{text.data(), text.size()};
    if (!rukht::ReplaceFileContents(path, &contents, 1)) {
        if (!existed) rukht::RemoveFile(path);
        return -1;
    }
    return ok ? 0 : -1;
}

}  // extern "C"
