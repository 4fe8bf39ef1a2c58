// The output order editor inside the file settings dialog: the input items (1 to selcnt) and
// the output order of edittbl.out_itno, as two lists whose entries carry their item numbers;
// insert, insert all, empty column, remove, up and down on blocks, and renaming.
#pragma once

#include <cstdint>

#include "ui/dialog_platform.h"

namespace rukht::ui {

// The number of an empty column.
constexpr int32_t kEmptyItemNumber = 9999;

// "%2d - name", or "%2d" without a name; out holds 40 bytes.
void ItemText(int number, const char *name, char *out, int capacity);

// Empties `list` (the input list 1015 or the output list 1016) and appends the items of
// positions 0 to count-1: numbers[i], or i + 1 without numbers; positions of 0 or less are
// skipped; 9999 shows "空き". Names come from WorkingSetting's edittbl.
void FillItemList(DialogHandle dialog, int list, int count, const int16_t *numbers);

// The input list into edittbl.itname, or the output list into edittbl.out_itno (numbers
// above selcnt become 9999); the first 30 entries.
void StoreItemList(DialogHandle dialog, int list);

// The editor's commands: runs the one of the control id and returns false for an id
// that is not the editor's.
bool EditItemOrder(DialogHandle dialog, int id, Notification notification);

}  // namespace rukht::ui
