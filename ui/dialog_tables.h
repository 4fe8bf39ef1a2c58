// The front end's dialogs as tables of controls: one DialogSpec per dialog, which every back
// end realises (the Win32 one can build its dialog template from it). Places are dialog units.
#pragma once

#include "platform/dialog_platform.h"

namespace rukht::ui {

// "RukHtComDlg": the main communication dialog.
const DialogSpec &MainDialogSpec();
// "ComPropertiesDlg": terminal model and line settings.
const DialogSpec &ComSettingsDialogSpec();
// "FilePropertiesDlg": direction, file kind, files, store options and the output order.
const DialogSpec &FileSettingsDialogSpec();
// "NAMEINPUTDLG": the new name of one item.
const DialogSpec &ItemNameDialogSpec();

// The control of `id` in a table; null when the table has none.
const ControlSpec *FindControl(const DialogSpec &spec, int id);

// The font of every dialog and the icons they load.
extern const char kDialogFont[];
constexpr int kDialogFontPoints = 9;
extern const char kWindowIcon[];  // "BEEICON"
extern const char kUpIcon[];      // "UPARW"
extern const char kDownIcon[];    // "DNARW"
extern const char kOutIcon[];     // "OUTARW"

}  // namespace rukht::ui
