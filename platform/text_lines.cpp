// The text mode of the library's files, the same on every platform: streams are opened in
// binary mode and the line ends are written and read here, so that a line ends with CR LF
// wherever the file was written.
#include <cstring>

#include "platform/files.h"

namespace rukht {

bool ReadTextLine(FILE *file, char *buffer, int size) {
    if (std::fgets(buffer, size, file) == nullptr) return false;
    size_t n = std::strlen(buffer);
    if (n >= 2 && buffer[n - 2] == '\r' && buffer[n - 1] == '\n') {
        buffer[n - 2] = '\n';
        buffer[n - 1] = '\0';
    } else if (n >= 1 && buffer[n - 1] == '\r') {
        // A full buffer can end between CR and LF: the pair is still one line end.
        int next = std::fgetc(file);
        if (next == '\n') buffer[n - 1] = '\n';
        else if (next != EOF) std::ungetc(next, file);
    }
    return true;
}

bool WriteTextLine(FILE *file, const char *text) {
    size_t n = std::strlen(text);
    if (n > 0 && std::fwrite(text, 1, n, file) != n) return false;
    return std::fwrite("\r\n", 1, 2, file) == 2;
}

}  // namespace rukht
