// Messages made from a translated format: printf's directives, with the positions a translation
// may give them ("%2$s ... %1$s"), filled from texts and numbers.
#pragma once

#include <cstdio>
#include <string>

namespace rukht::cli {
namespace format_detail {

inline const char *Argument(const std::string &text) { return text.c_str(); }
inline const char *Argument(const char *text) { return text; }
inline int Argument(int number) { return number; }
inline long Argument(long number) { return number; }

}  // namespace format_detail

// `format` (a printf format, usually from _()) with the arguments: std::string and C texts for
// %s, int and long for %d and %ld.
template <typename... Args>
std::string Format(const char *format, const Args &...args) {
    const int length = std::snprintf(nullptr, 0, format, format_detail::Argument(args)...);
    if (length <= 0) return length == 0 ? std::string() : std::string(format);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, format_detail::Argument(args)...);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace rukht::cli
