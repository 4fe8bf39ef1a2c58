// The front end's dialogs as tables of controls: one DialogTable per dialog, which every back
// end realises (the Win32 one can build its dialog template from it). Places are dialog units.
#pragma once

#include "ui/dialog_platform.h"

namespace rukht::ui {

// "RukHtComDlg": the main communication dialog.
const DialogTable &MainDialogTable();
// "ComPropertiesDlg": terminal model and line settings.
const DialogTable &ComSettingsDialogTable();
// "FilePropertiesDlg": direction, file kind, files, store options and the output order.
const DialogTable &FileSettingsDialogTable();
// "NAMEINPUTDLG": the new name of one item.
const DialogTable &ItemNameDialogTable();

// The control of `id` in a table; null when the table has none.
const ControlRow *FindControl(const DialogTable &layout, int id);

// The font of every dialog and the icons they load.
extern const char kDialogFont[];
constexpr int kDialogFontPoints = 9;
extern const char kWindowIcon[];  // "BEEICON"
extern const char kUpIcon[];      // "UPARW"
extern const char kDownIcon[];    // "DNARW"
extern const char kOutIcon[];     // "OUTARW"

}  // namespace rukht::ui
