// Reading a GNU .mo file: a header of 32-bit words (magic, revision, count, the offsets of the
// tables of original and translated texts), each table entry a length and an offset.
#include "support/message_catalogue.h"

#include <locale.h>
#include <string.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/temp_folder.h"

namespace clitest {
namespace {

constexpr uint32_t kMagic = 0x950412de;

// Out of range gives 0 rather than an error, so empty bytes fail the magic test in the
// constructor. The copy by memcpy allows any offset, aligned or not.
uint32_t Word(const std::string &bytes, size_t at) {
    if (at + 4 > bytes.size()) return 0;
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

std::string Entry(const std::string &bytes, uint32_t table, uint32_t index) {
    // A table entry takes 8 bytes: with the table at 28, entry 2 has its length at 44 and its
    // offset at 48.
    const uint32_t length = Word(bytes, table + 8 * index), offset = Word(bytes, table + 8 * index + 4);
    if (static_cast<size_t>(offset) + length > bytes.size()) return std::string();
    return bytes.substr(offset, length);
}

}  // namespace

MessageCatalogue::MessageCatalogue(const std::string &language) {
    const std::string bytes = rukht::testing::ReadBytes("locale/" + language + "/LC_MESSAGES/rukht.mo");
    if (Word(bytes, 0) != kMagic) return;
    const uint32_t count = Word(bytes, 8), originals = Word(bytes, 12), translations = Word(bytes, 16);
    for (uint32_t i = 0; i < count; ++i) {
        std::string original = Entry(bytes, originals, i);
        original = original.substr(0, original.find('\0'));  // a plural's msgid, without msgid_plural
        // Both tables run in the same order, so index i pairs a message with its translation. The
        // value keeps its NULs, which Plural needs to tell the forms apart.
        texts_[original] = Entry(bytes, translations, i);
    }
    const auto header = texts_.find("");
    // Without a header entry the catalogue counts as having two forms.
    onePlural_ = header != texts_.end() && header->second.find("nplurals=1;") != std::string::npos;
}

std::string MessageCatalogue::Text(const std::string &english) const {
    const auto found = texts_.find(english);
    // An untranslated message (an empty msgstr) falls back to the English just as a missing one
    // does.
    return found == texts_.end() || found->second.empty() ? english : found->second;
}

std::string MessageCatalogue::Plural(const std::string &english, unsigned long n) const {
    const auto found = texts_.find(english);
    if (found == texts_.end()) return english;
    const size_t form = onePlural_ ? 0 : (n != 1 ? 1 : 0);
    size_t start = 0;
    // For n = 3 and "%d file", NUL, "%d files", form is 1 and start moves to 8, just past the NUL.
    // A message with a single form has no NUL: npos + 1 wraps to 0, and that form is returned.
    for (size_t k = 0; k < form; ++k) start = found->second.find('\0', start) + 1;
    return found->second.substr(start, found->second.find('\0', start) - start);
}

std::string SystemReason(int code, const std::string &locale) {
    const locale_t words = newlocale(LC_ALL_MASK, locale.c_str(), static_cast<locale_t>(0));
    if (words == static_cast<locale_t>(0)) return std::string();
    // The programs run without LANGUAGE (support/rukht_runner.h), which glibc would put before
    // the locale's own language: so are the words taken here.
    const char *language = std::getenv("LANGUAGE");
    // Copied, because the pointer from getenv need not survive unsetenv.
    const std::string kept = language != nullptr ? language : "";
    if (language != nullptr) unsetenv("LANGUAGE");
    // Taken into a string before freelocale, since the words may belong to the locale object.
    const std::string reason = strerror_l(code, words);
    if (language != nullptr) setenv("LANGUAGE", kept.c_str(), 1);
    freelocale(words);
    return reason;
}

std::string Filled(const std::string &format, const std::vector<std::string> &arguments) {
    std::string text;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            text += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            text += '%';
            ++i;
            continue;
        }
        // For "%2$s" the digits give position 2 and j ends on the 's'. For "%ld" there is no '$',
        // so j goes back to just after the '%' and then skips the 'l'.
        size_t j = i + 1, position = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9')
            position = position * 10 + (format[j++] - '0');
        if (j < format.size() && format[j] == '$') ++j;
        else j = i + 1, position = 0;
        while (j < format.size() && format[j] == 'l') ++j;
        // Only conversions without a position advance next. An argument that was not given fills
        // in as nothing.
        const size_t argument = position != 0 ? position - 1 : next++;
        text += argument < arguments.size() ? arguments[argument] : "";
        i = j;  // the conversion letter
    }
    return text;
}

}  // namespace clitest
