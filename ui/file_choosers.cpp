// ChooseFile and ChooseFolder over the platform's choosers.
#include "ui/file_choosers.h"

#include <cstdio>
#include <cstring>

#include "settings/option_tables.h"
#include "store/file_path.h"
#include "ui/choice_controls.h"

namespace rukht::ui {
namespace {

// Turns a stored path and a file-kind mask into a request for the platform's chooser and copies
// the answer back. ChooseFile gets its filters from BuildFilterList and its starting folder and
// name from the completed path; ChooseFolder needs just the completed path. Both write to the
// caller's buffer after a successful choice and not before.
constexpr int kFileChooserPath = 512;    // the completed starting path
// One byte below the 512 that callers must provide, so the copy back always fits.
constexpr int kFileChooserResult = 511;  // at most 510 characters and the NUL
constexpr int kFolderChooserPath = 260;

}  // namespace

int BuildFilterList(int32_t mask, char *out, int capacity, char *defaultExtension) {
    int length = 0, count = 0;
    defaultExtension[0] = '\0';
    auto append = [&](const char *text) {
        const int n = static_cast<int>(std::strlen(text)) + 1;
        // The >= keeps one byte free for the closing NUL of the list.
        if (length + n >= capacity) return false;
        std::memcpy(out + length, text, n);
        length += n;
        return true;
    };
    for (const FileKindRow *row = FileKindTable; row->bit != 0; ++row) {
        if ((row->bit & mask) == 0) continue;
        char description[128], pattern[32];
        std::snprintf(description, sizeof description, "%s (*%s)", row->label, row->extension);
        std::snprintf(pattern, sizeof pattern, "*%s", row->extension);
        if (!append(description) || !append(pattern)) break;
        // The first permitted row alone decides: ".CSV" gives "CSV", while a first row without a
        // leading dot leaves the default empty even if later rows have one.
        if (count++ == 0 && row->extension[0] == '.') std::snprintf(defaultExtension, 8, "%s", row->extension + 1);
    }
    out[length] = '\0';
    return count;
}

int ChooseFile(char *path, int32_t mask, int mode) {
    char filters[1024], defaultExtension[8];
    BuildFilterList(mask, filters, sizeof filters, defaultExtension);
    char start[kFileChooserPath];
    ResolveFilePath("", path, start, sizeof start);
    char folder[kFileChooserPath], name[kFileChooserPath];
    SplitAtLastSeparator(start, folder, name, kFileChooserPath);
    // A file in the root folder: the folder is the root itself, not nothing.
    if (folder[0] == '\0' && LastPathSeparator(start) == start) std::snprintf(folder, sizeof folder, "%.1s", start);
    FileChooserRequest request{};
    request.mode = mode == kChooseSaveAskOverwrite ? FileChooserMode::SaveAskOverwrite
                   : mode == kChooseSave           ? FileChooserMode::Save
                                                   : FileChooserMode::Open;
    request.filters = filters;
    request.defaultExtension = defaultExtension;
    request.initialFolder = folder;
    request.initialName = name;
    request.resultCapacity = kFileChooserResult;
    char chosen[kFileChooserResult];
    if (!Platform().ChooseFile(request, chosen, sizeof chosen)) return 0;
    // Copies the NUL too; a cancelled chooser has already returned.
    std::memcpy(path, chosen, std::strlen(chosen) + 1);
    return 1;
}

int ChooseFolder(char *path) {
    char start[kFolderChooserPath];
    ResolveFilePath("", path, start, sizeof start);
    FolderChooserRequest request{"フォルダを選択してください", start, kFolderChooserPath};
    char chosen[kFolderChooserPath];
    // An empty answer counts as cancelled, so it cannot wipe the caller's folder.
    if (!Platform().ChooseFolder(request, chosen, sizeof chosen) || chosen[0] == '\0') return 0;
    std::memcpy(path, chosen, std::strlen(chosen) + 1);
    return 1;
}

}  // namespace rukht::ui
