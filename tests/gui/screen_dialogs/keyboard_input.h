// The keyboard of the tests of the GTK dialogs on screen: a key typed into the innermost dialog
// as the display delivers one (a key event through GTK's own handling: the window's keys, then
// the focused control's bindings), and the control that has the focus.
#pragma once

namespace rukht::testing {

// Types the key of that name ("space", "Tab", "Escape", "Return"): pressed and released. A key
// that sets a run going returns when the run has ended, as a click does. False when no dialog
// is open or the name is no key.
bool TypeKey(const char *name);
// The innermost dialog's control that has the keyboard focus; -1 for none.
int FocusedControl();

}  // namespace rukht::testing
