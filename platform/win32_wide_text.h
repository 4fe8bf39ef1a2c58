// Texts as Windows' wide (W) functions take them: the library's code page 932 text and UTF-16,
// converted with code page 932's own table whatever the system's ANSI code page is, so that a
// name means the same file, and a caption the same characters, on any Windows. Only the Win32
// back ends (platform/win32_*.cpp, gui/win32) include this header.
#pragma once
#if defined(_WIN32)

#include <string>
#include <string_view>

namespace rukht {

// Bytes of Windows code page `codePage` (932, 1252, CP_UTF8 ...) as UTF-16. False when they
// are not valid in that code page; `out` then holds the text with replacement characters.
bool ToWide(unsigned codePage, std::string_view in, std::wstring *out);
// UTF-16 in Windows code page `codePage`. False when a character has no form there (or, for
// UTF-8, is an unpaired surrogate); `out` then holds the code page's default character for it.
bool FromWide(unsigned codePage, std::wstring_view in, std::string *out);

// Code page 932 to UTF-16 and back. The strict forms are for names of files, devices and
// libraries, where a replaced character would name another object; the others for what is
// only shown (captions, messages), where a replacement character is the best one can do.
bool WideOfCp932(const char *cp932, std::wstring *out);
std::wstring WideText(const char *cp932);
bool Cp932OfWide(std::wstring_view wide, std::string *out);
std::string Cp932Text(std::wstring_view wide);

}  // namespace rukht

#endif
