// Pieces of the file settings dialog that other parts and tests use on their own.
#pragma once

#include <cstdint>

#include "ui/dialog_platform.h"

namespace rukht::ui {

// Whether `name` may be used for a file-kind mask: any name with the all-files bit (4096);
// otherwise its extension (after the last "." of its last path component) must be one of the
// mask's kinds. The extension is turned into upper case in `name` itself first.
bool CheckExtension(char *name, int32_t mask);

// Fills and enables the dialog's controls from WorkingSetting, from `stage` (1 to 3) on; stage
// 4 refreshes the output order editor alone.
void RefreshFileDialog(DialogHandle dialog, int stage);

// The guard of the item count field: when the focus leaves it for anything but "キャンセル",
// a count outside 1 to 30 is refused with a message and the focus goes back; a valid one is
// written back in plain decimal and the input list takes that many items. True when the focus
// may leave.
bool ItemCountFilter(DialogHandle dialog, int focusTo);

}  // namespace rukht::ui
