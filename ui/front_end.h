// The front end's records, kept for the life of the process (one dialog at a time): the host's
// record the dialog was opened with, the library's default copy, the working record that every
// dialog edits and the configured run uses, and the settings path remembered across calls.
#pragma once

#include "RukHTCom.h"
#include "ui/dialog_platform.h"

namespace rukht::ui {

constexpr int kRememberedPathChars = 259;

// The record the dialog was opened with: the caller's, or the default copy.
ComSetting &HostSetting();
// Makes the caller's record (or, for null, the default copy refilled from the default record)
// the host record.
void UseHostSetting(ComSetting *setting);
ComSetting &WorkingSetting();
// The last settings file chosen in the main dialog; starts as DefaultSettingsPath().
char *RememberedSettingsPath();  // kRememberedPathChars + 1 bytes
// The open main dialog, whose status text and progress bar follow a run; null when none.
DialogHandle MainDialog();
void SetMainDialog(DialogHandle dialog);

}  // namespace rukht::ui
