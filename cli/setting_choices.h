// The choice fields of a settings file as rukht settings names them: which values each field
// takes (the option tables of the record, settings/option_tables.h) and a word for each, so
// that a value outside them is refused with the choices named.
#pragma once

#include <cstdint>
#include <string>

namespace rukht::cli {

// Whether `key` with `value` (a number) is one the field takes: a choice field holds one or
// more of its choices' bits, or ALL_CHOICES; its permission mask (the key's _perm form) any of
// them together, none, or ALL_CHOICES. Keys that are no choice field take any number. False
// with *problem (the key, the value and the choices, in the user's language) otherwise.
bool TakesChoice(const std::string &key, long value, std::string *problem);

// The value as `rukht settings show` prints it: ALL_CHOICES with its meaning.
std::string ShownValue(const std::string &value);

}  // namespace rukht::cli
