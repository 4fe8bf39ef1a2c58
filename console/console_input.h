// Texts typed on the console (UTF-8) in the library's encoding, code page 932.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace rukht::cli {

// UTF-8 as code page 932; text that does not convert is passed on unchanged.
std::string ArgumentText(const std::string &utf8);

// A relative path in a record's text field (code page 932, `capacity` bytes) taken from
// `folder`; an empty or absolute one stays. False when the result does not fit the field.
bool AnchorPath(const std::filesystem::path &folder, char *field, size_t capacity);

}  // namespace rukht::cli
