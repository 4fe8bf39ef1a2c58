// The path rules of PC-side files: how a folder and a file name are joined, what counts as
// absolute, and how a name from outside is made harmless. The separator and what counts as
// absolute are the platform's (platform/path_rules.h); the rest is the same everywhere.
#include "store/file_path.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/path_rules.h"
#include "platform/text_encoding.h"
#include "protocol/ht_status.h"

namespace rukht {
namespace {

// The byte after a code page 932 lead byte belongs to the same character and may be 0x5C
// ('\\'), so separators are found character by character, never byte by byte.
// True when the last character of the text's first `length` bytes is the separator.
bool EndsWithSeparator(const char *text, size_t length) {
    return length > 0 && FindLastCp932Character(text, length, PathSeparatorText()) == text + length - 1;
}

// Appends as much of `text` as fits in capacity-1 characters.
void Append(char *out, size_t *length, size_t limit, const char *text) {
    size_t n = std::strlen(text);
    if (n > limit - *length) n = limit - *length;
    std::memcpy(out + *length, text, n);
    *length += n;
    out[*length] = '\0';
}

// Names that Windows takes for devices whatever extension follows ("CON.CSV" is the
// console): a file name from outside must never open one.
bool IsDeviceName(const char *name) {
    static const char *const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
    size_t base = std::strcspn(name, ".");
    auto sameLetters = [&](const char *device, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            char c = name[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != device[i]) return false;
        }
        return true;
    };
    for (const char *device : kDevices)
        if (base == 3 && sameLetters(device, 3)) return true;
    return base == 4 && (sameLetters("COM", 3) || sameLetters("LPT", 3)) && name[3] >= '1' && name[3] <= '9';
}

}  // namespace

void ResolveFilePath(const char *folder, const char *name, char *out, int capacity) {
    if (capacity <= 0) return;
    if (folder == nullptr) folder = "";
    if (name == nullptr) name = "";
    const size_t limit = static_cast<size_t>(capacity - 1);
    size_t length = 0;
    out[0] = '\0';
    const bool hasFolder = folder[0] != '\0';
    if (hasFolder) {
        Append(out, &length, limit, folder);
        if (length < limit && !EndsWithSeparator(out, length)) Append(out, &length, limit, PathSeparatorText());
    }
    Append(out, &length, limit, name);

    if (length < limit && !IsAbsolutePath(out)) {
        // Relative: completed with the host program's folder. A relative folder stays
        // between the two, which is what a host calling with one means by it.
        const char *prefix = ModuleFolder();
        size_t prefixLength = std::strlen(prefix);
        if (prefixLength > limit) prefixLength = limit;
        const size_t kept = length < limit - prefixLength ? length : limit - prefixLength;
        std::memmove(out + prefixLength, out, kept);
        std::memcpy(out, prefix, prefixLength);
        length = prefixLength + kept;
        out[length] = '\0';
    }
    if (length > 0 && EndsWithSeparator(out, length)) out[--length] = '\0';
}

const char *LastPathSeparator(const char *path) {
    return FindLastCp932Character(path, std::strlen(path), PathSeparatorText());
}

void SplitAtLastSeparator(const char *path, char *folder, char *name, int capacity) {
    if (capacity <= 0) return;
    const char *separator = LastPathSeparator(path);
    const size_t folderLength = separator ? static_cast<size_t>(separator - path) : std::strlen(path);
    const size_t limit = static_cast<size_t>(capacity - 1);
    const size_t kept = folderLength < limit ? folderLength : limit;
    std::memcpy(folder, path, kept);
    folder[kept] = '\0';
    std::snprintf(name, static_cast<size_t>(capacity), "%s", separator ? separator + 1 : "");
}

bool FileExists(const char *path) { return QueryPath(path) == PathKind::File; }

bool FolderExists(const char *path) { return QueryPath(path) == PathKind::Folder; }

bool FileCanBeMade(const char *path) {
    switch (QueryPath(path)) {
    case PathKind::File: return true;
    case PathKind::Folder: return false;
    case PathKind::None: break;
    }
    const char *separator = LastPathSeparator(path);
    if (separator == nullptr) return false;  // a resolved path always has its folder
    if (separator == path) return true;      // in the root folder
    const std::string folder(path, static_cast<size_t>(separator - path));
    return FolderExists(folder.c_str());
}

void PlainFileName(const char *name, char *out, int capacity) {
    if (capacity <= 0) return;
    out[0] = '\0';
    if (name == nullptr) return;
    // The last component: whatever follows the last separator of any platform.
    const size_t nameLength = std::strlen(name);
    const char *lastSeparator = FindLastCp932Character(name, nameLength, "/\\:");
    const char *start = lastSeparator ? lastSeparator + 1 : name;
    const size_t startLength = nameLength - static_cast<size_t>(start - name);
    size_t length = 0;
    const size_t limit = static_cast<size_t>(capacity - 1);
    bool onlyDots = true;
    for (size_t i = 0, step = 0; i < startLength && length < limit; i += step) {
        step = Cp932CharacterLength(start, i, startLength);
        const auto c = static_cast<unsigned char>(start[i]);
        if (step == 2) {
            if (length + 2 > limit) break;
            out[length++] = start[i];
            out[length++] = start[i + 1];
            onlyDots = false;
            continue;
        }
        if (IsCp932LeadByte(c) || c < 0x20 || c == 0x7F) continue;  // broken character, control
        out[length++] = static_cast<char>(c);
        if (c != '.') onlyDots = false;
    }
    if (onlyDots) length = 0;
    out[length] = '\0';
    if (IsDeviceName(out) && length < limit) {
        std::memmove(out + 1, out, length + 1);
        out[0] = '_';
    }
}

}  // namespace rukht
