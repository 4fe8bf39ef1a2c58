// The programs' message catalogues as the build made them (locale/LANG/LC_MESSAGES/rukht.mo in
// the build folder, where the tests run), read without gettext: a test takes the words it
// expects from the catalogue rather than restating them, and fills in their arguments as
// printf would.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace clitest {

class MessageCatalogue {
  public:
    // `language`: "ja", "en".
    explicit MessageCatalogue(const std::string &language);
    // No catalogue (a build without gettext's tools), or one that could not be read.
    bool empty() const { return texts_.empty(); }
    // The translation of `english` (a message as the sources have it); `english` itself when
    // the catalogue lacks it.
    std::string Text(const std::string &english) const;
    // The form of a message with a plural for the number `n`.
    std::string Plural(const std::string &english, unsigned long n) const;

  private:
    std::map<std::string, std::string> texts_;  // msgid -> msgstr (plural forms NUL-separated)
    bool onePlural_ = false;                    // "nplurals=1" (Japanese); else English's n != 1
};

// The system's words for the error `code` in `locale` ("ja_JP.UTF-8"), as strerror says them
// there; empty when the machine has no such locale.
std::string SystemReason(int code, const std::string &locale);

// `format` as printf fills it: %s and %d (also %ld) in order, or at the positions %1$s, %2$d ...
// that a translation gives; %% is a percent sign.
std::string Filled(const std::string &format, const std::vector<std::string> &arguments);

}  // namespace clitest
