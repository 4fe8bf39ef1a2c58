// The front end's dialogs, each run modally on the current platform over WorkingSetting.
#pragma once

#include <cstdint>

#include "RukHTCom.h"
#include "ui/dialog_platform.h"

namespace rukht::ui {

// "RukHtComDlg" on the current platform, opened with the host record (see HostSetting);
// returns the dialog's end value (2048), or -1 when it could not run.
int RunMainDialog();
// "ComPropertiesDlg": returns kEndOk or kEndCancel.
int RunComSettingsDialog();
// "FilePropertiesDlg": returns kEndOk or kEndCancel.
int RunFileSettingsDialog();
// "NAMEINPUTDLG" for item `number`; `name` (32 bytes) holds the current name and, when the
// user confirmed (true), the new one.
bool AskItemName(int number, char *name);

}  // namespace rukht::ui
