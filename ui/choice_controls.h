// What every dialog of the front end shares: choice labels and drop-down lists filled from an
// option table and a permission mask, and centring.
#pragma once

#include <cstdint>

#include "settings/option_tables.h"
#include "ui/dialog_platform.h"

namespace rukht::ui {

// The platform the dialogs run on now; only called while one is set.
DialogPlatform &Platform();

// Sets the control's text to the label of the first row sharing a bit with `value`; when no
// row does, the control keeps its text.
void ShowChoiceLabel(DialogHandle dialog, int id, OptionTable table, int32_t value);

// Refills the list with the rows whose value shares a bit with `mask`, each with its value;
// selects the last offered row that shares a bit with `value`, or the first entry when none does.
void FillChoiceCombo(DialogHandle dialog, int id, OptionTable table, int32_t value, int32_t mask);

// The value stored with the selected entry (0 when nothing is selected).
int32_t SelectedChoice(DialogHandle dialog, int id);

// Centres the dialog on the screen and shows it.
void CenterDialog(DialogHandle dialog);

// A number as the standard string-to-integer conversion reads the control's text (empty: 0).
int32_t ControlNumber(DialogHandle dialog, int id, int capacity = 20);
void SetControlNumber(DialogHandle dialog, int id, int32_t number);

// A box titled "HT通信" with an OK button, or with OK and Cancel; returns kMessageOk or
// kMessageCancel.
int ShowDialogMessage(DialogHandle dialog, const char *text, MessageButtons buttons = MessageButtons::Ok);

}  // namespace rukht::ui
