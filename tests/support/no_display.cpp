// Linked into every test program: the tests run with no display, whatever the desktop they
// are started from, so that no message box or dialog opens on it and waits for a person.
// The tests of the dialogs on screen start a display of their own.
#include <cstdlib>

#if !defined(_WIN32)

namespace {

const bool kNoDisplay = [] {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return true;
}();

}  // namespace
#endif
