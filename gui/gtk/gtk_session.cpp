// GTK is started lazily and at most once: a process that never opens a dialog never touches
// the display, and one without a display gets false at once instead of GTK's warnings.
#include "gui/gtk/gtk_session.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <mutex>
#include <thread>

namespace rukht {
namespace {

bool Named(const char *variable) {
    const char *value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

std::once_flag g_start;
bool g_started = false;
std::thread::id g_thread;

}  // namespace

bool GtkReady() {
    std::call_once(g_start, [] {
        if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) return;
        g_thread = std::this_thread::get_id();
        g_started = gtk_init_check(nullptr, nullptr);
    });
    return g_started && std::this_thread::get_id() == g_thread;
}

}  // namespace rukht
