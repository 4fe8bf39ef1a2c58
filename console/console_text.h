// Texts for the console: the library speaks code page 932, the terminal window UTF-8.
#pragma once

#include <string>

namespace rukht::cli {

// Code page 932 bytes as UTF-8; bytes that do not convert are shown as \xHH.
std::string ConsoleText(const std::string &cp932);

// Bytes as they crossed the line, control bytes escaped (\r, \x0F), texts converted.
std::string LineBytes(const std::string &bytes);

// The name of a result code ("HTR_ACK", "HTE_TIMEOUT", "0" ...).
std::string ResultName(int result);

}  // namespace rukht::cli
