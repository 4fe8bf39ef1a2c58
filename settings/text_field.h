// Copying text into the fixed text fields of the settings record: never beyond the field,
// never splitting a double-byte character of code page 932, the rest of the field cleared.
#pragma once

#include <cstddef>

#include "RukHTCom.h"

namespace rukht {

// Length of the text in a field of `capacity` bytes: up to its NUL, at most capacity - 1.
size_t TextFieldLength(const char *field, size_t capacity);

// Copies `length` bytes of `text` (cut to capacity - 1 at a character boundary) into the
// field and fills the rest of it with NULs.
void CopyTextField(char *field, size_t capacity, const char *text, size_t length);

// Every text field of the record ended inside its field (a host's record may hold a text
// without its NUL) and cleared behind its end.
void TerminateTextFields(ComSetting *setting);

}  // namespace rukht
