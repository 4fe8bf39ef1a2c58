// A settings record as the key and value lines of its settings file, through the library's own
// writer and reader (RukHTComSettingPut and RukHTComSettingGet on a private temporary file),
// so the console shows and takes exactly what a settings file holds.
#pragma once

#include <string>
#include <vector>

#include "RukHTCom.h"

namespace rukht::cli {

// One line of a settings file after its "VERSION" line; both texts code page 932.
struct SettingLine {
    std::string key, value;
};

// Reads the settings file at `path` (UTF-8, as typed); false with *problem (the path and the
// system's reason) when it cannot be read: when it cannot be opened, the library's own message
// box is not reached; one it refuses (too large) has said why on standard error.
bool LoadSettingsFile(const std::string &path, ComSetting *setting, std::string *problem);

// The lines of the record's settings file, in file order; false when no temporary file could
// be written. The password line holds its protected form.
bool RecordLines(const ComSetting &setting, std::vector<SettingLine> *lines);

// The record that these lines describe, read as a settings file; false when no temporary file
// could be written.
bool RecordFromLines(const std::vector<SettingLine> &lines, ComSetting *setting);

}  // namespace rukht::cli
