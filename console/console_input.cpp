// UTF-8 console input to code page 932, through iconv.
#include "console/console_input.h"

#include <iconv.h>

#include <cstring>

#include "console/console_text.h"

namespace rukht::cli {

std::string ArgumentText(const std::string &utf8) {
    bool ascii = true;
    for (unsigned char c : utf8) ascii = ascii && c < 0x80;
    if (ascii) return utf8;
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
    // A UTF-8 character has at least one byte and a code page 932 character at most two, so the
    // output cannot run out of room.
    std::string out(utf8.size() * 2 + 4, '\0');
    char *in = const_cast<char *>(utf8.data());
    char *to = out.data();
    size_t inLeft = utf8.size(), outLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1)) return utf8;
    // iconv lowers outLeft by the bytes it wrote: a three-byte kana gets a buffer of 10, leaves 8,
    // and the text is cut to 2.
    out.resize(out.size() - outLeft);
    return out;
}

bool AnchorPath(const std::filesystem::path &folder, char *field, size_t capacity) {
    if (field[0] == '\0' || field[0] == '/') return true;
    const std::string anchored = ArgumentText((folder / ConsoleText(field)).string());
    // Equal sizes fail too, since the terminating null needs a byte; the field is then left
    // unchanged.
    if (anchored.size() >= capacity) return false;
    std::memcpy(field, anchored.c_str(), anchored.size() + 1);
    return true;
}

}  // namespace rukht::cli
