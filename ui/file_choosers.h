// The file and folder choosers of the dialogs: filters built from the file kinds that a mask
// permits, starting where the transfers would complete the current path.
#pragma once

#include <cstdint>

namespace rukht::ui {

// Modes of ChooseFile: 0 and 1 open an existing file, 2 names a file to save, 3 as 2 and
// asks before an existing file is replaced.
constexpr int kChooseOpen = 0;
constexpr int kChooseOpenTemplate = 1;
constexpr int kChooseSave = 2;
constexpr int kChooseSaveAskOverwrite = 3;

// The filter list of a file-kind mask: for each FileKindTable row in the mask,
// "label (*ext)" NUL "*ext" NUL; one more NUL at the end. *defaultExtension (8 bytes) gets the
// first row's extension without its dot ("CSV"; empty for the all-files row). Returns the
// number of filters.
int BuildFilterList(int32_t mask, char *out, int capacity, char *defaultExtension);

// `path` (at least 512 bytes) is the starting point and receives the chosen path; non-zero
// when the user chose one, the buffer unchanged otherwise.
int ChooseFile(char *path, int32_t mask, int mode);

// `path` (at least 260 bytes) is the starting folder and receives the chosen one; 1 when the
// user chose a folder, 0 otherwise.
int ChooseFolder(char *path);

}  // namespace rukht::ui
