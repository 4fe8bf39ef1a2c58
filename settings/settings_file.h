// The settings file: one ComSetting as text, a "VERSION" line and then one line per field,
// key TAB value, CR LF line ends (a bare LF is accepted when read). The exported
// RukHTComSettingGet and RukHTComSettingPut open the file and call these.
#pragma once

#include <cstdio>
#include <string>

#include "RukHTCom.h"

namespace rukht {

// Pieces of a line longer than this arrive, and are handled, as lines of their own.
constexpr int kSettingsPieceChars = 611;

// The largest settings file the writer makes, every field at its longest, has about 5.3 KB;
// a file of more bytes than this is none (an endless device, some other file), and is refused
// before any of it is applied.
constexpr size_t kSettingsFileLimit = 64 * 1024;

enum class SettingsRead { Read, ReadError, TooLarge };
// Clears the record, then applies every line of the open stream: Read, or ReadError when the
// stream failed (what came before applied). TooLarge: the stream holds more than
// kSettingsFileLimit bytes; the record is left as it was.
SettingsRead ReadSettings(FILE *file, ComSetting *setting);

// One line without its line end: key up to the first TAB, then the value. Keys that match
// nothing are ignored.
void ApplySettingLine(const char *line, ComSetting *setting);

// The whole file: the "VERSION" line and every key line, each ending with CR LF. False when
// the password could not be protected (its value is then empty, never in the clear).
bool SettingsText(const ComSetting *setting, std::string *text);

// The message box of a settings file that cannot be opened; returns the box's answer.
int ReportUnopenedSettingsFile();

}  // namespace rukht
