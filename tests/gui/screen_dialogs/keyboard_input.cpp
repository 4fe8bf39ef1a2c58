// Keys as GDK delivers them from the display: a press and a release event of the key's code,
// from the seat's keyboard, to the innermost dialog's window.
#include "keyboard_input.h"

#include <gtk/gtk.h>

#include "gui/gtk/gtk_window.h"

namespace rukht::testing {
namespace {

// The last entry of the list counts as the innermost dialog; it is looked up anew on each call
// because a key may close it.
gtk_dialogs::Window *Top() {
    auto &windows = gtk_dialogs::OpenWindows();
    return windows.empty() ? nullptr : windows.back();
}

// Hands the event straight to GTK rather than queueing it, so the handlers it sets off have
// finished on return.
void Deliver(GdkEventType type, GdkWindow *window, guint keyval, const GdkKeymapKey *key) {
    GdkEvent *event = gdk_event_new(type);
    // gdk_event_free drops a reference to the window, so the event must own one.
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = FALSE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.hardware_keycode = key ? static_cast<guint16>(key->keycode) : 0;
    event->key.group = key ? static_cast<guint8>(key->group) : 0;
    GdkDisplay *display = gdk_window_get_display(window);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
}

}  // namespace

bool TypeKey(const char *name) {
    gtk_dialogs::Window *top = Top();
    const guint keyval = gdk_keyval_from_name(name);
    if (top == nullptr || keyval == GDK_KEY_VoidSymbol) return false;
    // Null until the dialog's widget is realised, when no key can be delivered.
    GdkWindow *window = gtk_widget_get_window(top->window);
    if (window == nullptr) return false;
    GdkKeymapKey *keys = nullptr;
    gint count = 0;
    // Several keys may yield one symbol; the first is used. With none, keycode and group go out as
    // 0.
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(window)), keyval, &keys,
                                      &count);
    // The release still needs this window; top is not touched after the press.
    g_object_ref(window);  // the dialog may close on the key
    Deliver(GDK_KEY_PRESS, window, keyval, count > 0 ? &keys[0] : nullptr);
    Deliver(GDK_KEY_RELEASE, window, keyval, count > 0 ? &keys[0] : nullptr);
    g_object_unref(window);
    g_free(keys);
    return true;
}

// GTK remembers this widget per window, even while the window itself is not active on the display.
int FocusedControl() {
    gtk_dialogs::Window *top = Top();
    if (top == nullptr) return ui::kNoControlId;
    return gtk_dialogs::ControlIdOf(*top, gtk_window_get_focus(GTK_WINDOW(top->window)));
}

}  // namespace rukht::testing
