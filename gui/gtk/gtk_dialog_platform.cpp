// The GTK 3 dialog platform: each dialog table becomes a window with its controls at their
// places, run modally in a nested event loop until the logic ends it.
#include <algorithm>
#include <memory>

#include "gui/gtk/gtk_window.h"
#include "gui/gtk/gtk_session.h"
#include "platform/text_encoding.h"
#include "gui/gtk/gtk_platform.h"

namespace rukht::gtk_dialogs {

// Runs the dialogs as GTK windows and offers the dialog logic one interface to their controls.
// RunModal turns a layout table into a window, gives the logic a handle to it, and keeps handling
// events until EndDialog marks the window as ended. The other calls start from that handle and
// usually an id, look up the control, and read or change its widget. Text is CP932 on the logic's
// side and UTF-8 on GTK's side, so it is converted on the way in and out. Open dialogs sit on a
// shared stack whose top owns whatever dialog, message box or chooser opens next.
std::string ToUtf8(const char *cp932) {
    std::string utf8;
    if (cp932 != nullptr && !Cp932ToUtf8(cp932, &utf8) && utf8.empty()) utf8 = cp932;
    return utf8;
}

// Null gives empty text, so the strings GTK returns can be passed in without a test first.
std::string ToCp932(const char *utf8) {
    std::string cp932;
    if (utf8 != nullptr) Utf8ToCp932(utf8, &cp932);
    return cp932;
}

// A capacity of zero or less leaves `out` untouched. The test must come before the cast, since a
// negative capacity would turn into a huge size_t.
void CopyOut(const std::string &cp932, char *out, int capacity) {
    if (capacity > 0) CopyCp932Text(cp932.data(), cp932.size(), out, static_cast<size_t>(capacity));
}

// The stack of dialogs now running, innermost last. The pointers are borrowed: RunModal owns each
// Window and takes its entry out before the Window is freed.
std::vector<Window *> &OpenWindows() {
    static std::vector<Window *> windows;
    return windows;
}

// The innermost open dialog comes first. With none open, the toplevel that GTK reports as active
// is taken, and the result is null when there is none.
GtkWindow *OwnerWindow() {
    if (!OpenWindows().empty()) return GTK_WINDOW(OpenWindows().back()->window);
    GList *toplevels = gtk_window_list_toplevels();
    GtkWindow *active = nullptr;
    for (GList *item = toplevels; item != nullptr; item = item->next)
        if (gtk_window_is_active(GTK_WINDOW(item->data))) active = GTK_WINDOW(item->data);
    // Frees only the list cells; the windows in it belong to GTK.
    g_list_free(toplevels);
    return active;
}

// Returned by reference so that RunMessageBox can save the old box, put in its own and restore the
// old one afterwards. Nested boxes thus unwind in order, and the value is null again after the
// outermost.
GtkWidget *&RunningModalBox() {
    static GtkWidget *box = nullptr;
    return box;
}

namespace {

using ui::DialogHandle;
using ui::kNoControlId;

// Null means that the handle has no window or the window has no control with this id. The callers
// take that as nothing to do, or answer with an empty or negative result.
Control *Find(DialogHandle handle, int id) {
    Window *window = WindowOf(handle);
    if (window == nullptr) return nullptr;
    auto it = window->controls.find(id);
    return it == window->controls.end() ? nullptr : &it->second;
}

// Runs `change` as the logic's own change of a control: it sends no notification back.
template <typename Change>
void Quietly(DialogHandle handle, Change change) {
    // Not tested for null: callers come here only after Find has returned a control for the same
    // handle, which proves the window exists.
    Window *window = WindowOf(handle);
    // A counter, not a flag, so that a change made inside another one stays quiet until the outer
    // one is done: 0, 1, 2, 1, 0.
    ++window->quiet;
    change();
    --window->quiet;
}

void SetViewText(GtkWidget *view, const std::string &utf8) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), utf8.c_str(), -1);
}

std::string ViewText(GtkWidget *view) {
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // FALSE leaves out text hidden by tags. The string returned is a fresh copy that has to be
    // freed here.
    gchar *text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string cp932 = ToCp932(text);
    g_free(text);
    return cp932;
}

// A path to a top-level row; the -1 ends the argument list. The caller frees the path with
// gtk_tree_path_free.
GtkTreePath *PathOf(int index) { return gtk_tree_path_new_from_indices(index, -1); }

// Converts a position in the control's own range to GTK's fraction of 0 to 1. With a range of 0 to
// 200, position 50 gives 0.25 and position 300 is held at 200, giving 1.
void ShowProgress(Control &control) {
    // A high bound below the low one is raised to it, because std::clamp needs ordered bounds. The
    // range is then empty, and the test for equal bounds avoids a division by zero.
    const int low = control.low, high = std::max(control.low, control.high);
    const int position = std::clamp(control.position, low, high);
    const double fraction = high == low ? 0.0 : double(position - low) / double(high - low);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(control.widget), fraction);
}

// The bound of one PumpEvents: a few milliseconds, or a handful of events, whichever comes first.
constexpr int kPumpEvents = 16;
// In the unit of g_get_monotonic_time, so 5 milliseconds.
constexpr gint64 kPumpMicroseconds = 5000;

// Has no fields of its own: what belongs to a dialog lives in its Window and Controls, reached
// through the handle. One platform object can therefore serve several nested dialogs.
class GtkDialogPlatform final : public ui::DialogPlatform {
  public:
    // Blocks until the dialog has ended and returns its end value. The logic may open another
    // dialog from a handler; that runs a second loop inside this one, and the outer call goes on
    // only when the inner one has returned.
    int RunModal(const ui::DialogTable &layout, ui::DialogLogic &logic) override {
        InstallDialogStyle();
        auto window = std::make_unique<Window>();
        window->layout = &layout;
        window->logic = &logic;
        // Must come before the window is pushed on the stack: CreateWindow asks OwnerWindow for
        // the parent, which would otherwise be this very window.
        CreateWindow(*window);
        BuildControls(*window);
        ConnectWindowSignals(*window);
        OpenWindows().push_back(window.get());
        logic.Open(HandleOf(window.get()));
        // The logic may end the dialog while it is still in Open. The window is then not shown
        // here and the loop below does not run.
        if (!window->ended) gtk_widget_show(window->window);
        while (!window->ended) gtk_main_iteration();
        OpenWindows().erase(std::find(OpenWindows().begin(), OpenWindows().end(), window.get()));
        // The widget goes first, while the Window record still exists; the record is freed when
        // the function returns.
        gtk_widget_destroy(window->window);
        return window->endValue;
    }

    // Only leaves a mark. The window stays until the current event handler has returned and the
    // loop in RunModal tests `ended`, so the logic can still use the handle for the rest of its
    // handler. A second call before then replaces the value.
    void EndDialog(DialogHandle handle, int value) override {
        WindowOf(handle)->ended = true;
        WindowOf(handle)->endValue = value;
    }

    void CenterDialog(DialogHandle handle) override {
        GtkWindow *window = GTK_WINDOW(WindowOf(handle)->window);
        // Set before the window is shown, since the position hint is applied when the window first
        // appears. Showing it here means a dialog centred from Open is already visible before
        // RunModal gets to its own show.
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
        gtk_widget_show(GTK_WIDGET(window));
    }

    void SetSmallIcon(DialogHandle handle, const char *icon) override {
        if (GdkPixbuf *image = DrawIcon(icon, 16)) {
            gtk_window_set_icon(GTK_WINDOW(WindowOf(handle)->window), image);
            // placeholder
            g_object_unref(image);
        }
    }

    // Works for images and buttons; a control of another type is left unchanged, as is one whose
    // icon name DrawIcon does not know.
    void SetControlIcon(DialogHandle handle, int id, const char *icon) override {
        Control *control = Find(handle, id);
        if (control == nullptr) return;
        // The shorter side of the control in pixels, from dialog units.
        const int size = static_cast<int>(std::min(control->layout->width * WindowOf(handle)->unitX,
                                                   control->layout->height * WindowOf(handle)->unitY));
        // Leaves 4 pixels of margin and keeps the icon between 8 and 32: a side of 30 gives 26,
        // one of 50 gives 32, one of 10 gives 8.
        GdkPixbuf *image = DrawIcon(icon, std::max(8, std::min(size - 4, 32)));
        if (image == nullptr) return;
        if (GTK_IS_IMAGE(control->widget)) {
            gtk_image_set_from_pixbuf(GTK_IMAGE(control->widget), image);
        } else if (GTK_IS_BUTTON(control->widget)) {
            gtk_button_set_image(GTK_BUTTON(control->widget), gtk_image_new_from_pixbuf(image));
            // Without this, GTK's settings may hide the image of a button that also has a label.
            gtk_button_set_always_show_image(GTK_BUTTON(control->widget), TRUE);
        }
        g_object_unref(image);
    }

    // The widget's type decides where the text goes, and null counts as empty text. It runs
    // quietly because GTK reports a change made by code just as it reports typing.
    void SetText(DialogHandle handle, int id, const char *text) override {
        Control *control = Find(handle, id);
        if (control == nullptr) return;
        const std::string utf8 = ToUtf8(text ? text : "");
        Quietly(handle, [&] {
            GtkWidget *w = control->widget;
            if (GTK_IS_LABEL(w)) gtk_label_set_text(GTK_LABEL(w), utf8.c_str());
            else if (GTK_IS_ENTRY(w)) gtk_entry_set_text(GTK_ENTRY(w), utf8.c_str());
            else if (GTK_IS_TEXT_VIEW(w)) SetViewText(w, utf8);
            else if (GTK_IS_BUTTON(w) && control->layout->kind == ui::ControlKind::IconButton) {
                // An icon button shows only its picture, so its text becomes the widget name and
                // the accessible name instead of a label. GetText finds it again through the
                // widget name.
                gtk_widget_set_name(w, utf8.c_str());
                atk_object_set_name(gtk_widget_get_accessible(w), utf8.c_str());
            } else if (GTK_IS_BUTTON(w)) gtk_button_set_label(GTK_BUTTON(w), utf8.c_str());
            else if (GTK_IS_FRAME(w)) gtk_frame_set_label(GTK_FRAME(w), utf8.c_str());
        });
    }

    // An unknown id gives empty text. A button without a label answers with its widget name, which
    // is where SetText puts the text of an icon button.
    void GetText(DialogHandle handle, int id, char *out, int capacity) override {
        Control *control = Find(handle, id);
        std::string cp932;
        if (control != nullptr) {
            GtkWidget *w = control->widget;
            if (GTK_IS_LABEL(w)) cp932 = ToCp932(gtk_label_get_text(GTK_LABEL(w)));
            else if (GTK_IS_ENTRY(w)) cp932 = ToCp932(gtk_entry_get_text(GTK_ENTRY(w)));
            else if (GTK_IS_TEXT_VIEW(w)) cp932 = ViewText(w);
            else if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)))
                cp932 = ToCp932(gtk_button_get_label(GTK_BUTTON(w)));
            else if (GTK_IS_BUTTON(w)) cp932 = ToCp932(gtk_widget_get_name(w));
        }
        CopyOut(cp932, out, capacity);
    }

    // Only records the limit in the Control and sets nothing on the widget; a negative count
    // becomes 0.
    void SetTextLimit(DialogHandle handle, int id, int characters) override {
        Control *control = Find(handle, id);
        if (control == nullptr) return;
        control->limit = std::max(0, characters);
    }

    void Enable(DialogHandle handle, int id, bool enabled) override {
        if (Control *control = Find(handle, id)) gtk_widget_set_sensitive(control->outer, enabled);
    }

    // Reads the control's own flag, the one Enable sets, without regard to whether its parents are
    // sensitive.
    bool IsEnabled(DialogHandle handle, int id) override {
        Control *control = Find(handle, id);
        return control != nullptr && gtk_widget_get_sensitive(control->outer);
    }

    void SetCheck(DialogHandle handle, int id, bool checked) override {
        Control *control = Find(handle, id);
        if (control == nullptr || !GTK_IS_TOGGLE_BUTTON(control->widget)) return;
        // Quiet because GTK emits "toggled" whenever the state really changes, whoever changed it.
        Quietly(handle, [&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control->widget), checked); });
    }

    bool IsChecked(DialogHandle handle, int id) override {
        Control *control = Find(handle, id);
        return control != nullptr && GTK_IS_TOGGLE_BUTTON(control->widget) &&
               gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(control->widget));
    }

    void ClearEntries(DialogHandle handle, int id) override {
        Control *control = Find(handle, id);
        if (control == nullptr) return;
        Quietly(handle, [&] {
            control->entries.clear();
            if (GTK_IS_COMBO_BOX_TEXT(control->widget))
                gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(control->widget));
            if (control->store) gtk_list_store_clear(control->store);
        });
    }

    // Keeps `entries` and the widget's rows in step, so that one index means the same entry in
    // both. A negative index or one past the end appends: with 3 entries, -1 and 7 both become 3,
    // while 1 moves the old entry 1 to 2. Returns the place used, or -1 for a control that holds
    // no entries.
    int InsertEntry(DialogHandle handle, int id, int index, const char *text, int32_t value) override {
        Control *control = Find(handle, id);
        if (control == nullptr || (control->store == nullptr && !GTK_IS_COMBO_BOX_TEXT(control->widget))) return -1;
        const int count = static_cast<int>(control->entries.size());
        const int at = index < 0 || index > count ? count : index;
        const std::string utf8 = ToUtf8(text ? text : "");
        Quietly(handle, [&] {
            // Stores the caller's text as it came, so GetEntryText returns it without a trip
            // through UTF-8; only the visible row gets the converted text.
            control->entries.insert(control->entries.begin() + at, Entry{text ? text : "", value});
            if (control->store) {
                GtkTreeIter row;
                gtk_list_store_insert_with_values(control->store, &row, at, 0, utf8.c_str(), -1);
            } else {
                gtk_combo_box_text_insert(GTK_COMBO_BOX_TEXT(control->widget), at, nullptr, utf8.c_str());
            }
        });
        return at;
    }

    // Removes the entry and its row together. An index outside the list changes neither, which
    // keeps the two in step.
    void DeleteEntry(DialogHandle handle, int id, int index) override {
        Control *control = Find(handle, id);
        if (control == nullptr || index < 0 || index >= static_cast<int>(control->entries.size())) return;
        Quietly(handle, [&] {
            control->entries.erase(control->entries.begin() + index);
            if (control->store) {
                GtkTreeIter row;
                if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(control->store), &row, nullptr, index))
                    gtk_list_store_remove(control->store, &row);
            } else {
                gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(control->widget), index);
            }
        });
    }

    int EntryCount(DialogHandle handle, int id) override {
        Control *control = Find(handle, id);
        return control ? static_cast<int>(control->entries.size()) : 0;
    }

    void GetEntryText(DialogHandle handle, int id, int index, char *out, int capacity) override {
        Control *control = Find(handle, id);
        const bool inside = control && index >= 0 && index < static_cast<int>(control->entries.size());
        CopyOut(inside ? control->entries[index].text : std::string(), out, capacity);
    }

    // The -1 for a missing entry can also be a stored value, so a caller that must tell them apart
    // checks the index against EntryCount.
    int32_t EntryValue(DialogHandle handle, int id, int index) override {
        Control *control = Find(handle, id);
        const bool inside = control && index >= 0 && index < static_cast<int>(control->entries.size());
        return inside ? control->entries[index].value : -1;
    }

    void SelectEntry(DialogHandle handle, int id, int index) override {
        Control *control = Find(handle, id);
        if (control == nullptr || !GTK_IS_COMBO_BOX(control->widget)) return;
        const int count = static_cast<int>(control->entries.size());
        // An index past the end clears the selection, as -1 does: with 3 entries, 3 becomes -1.
        Quietly(handle, [&] { gtk_combo_box_set_active(GTK_COMBO_BOX(control->widget), index < count ? index : -1); });
    }

    int SelectedEntry(DialogHandle handle, int id) override {
        Control *control = Find(handle, id);
        if (control == nullptr || !GTK_IS_COMBO_BOX(control->widget)) return -1;
        return gtk_combo_box_get_active(GTK_COMBO_BOX(control->widget));
    }

    // For controls with a list store; combo boxes without one go through SelectEntry. Whether
    // other rows stay selected depends on the selection mode of the tree view.
    void SetEntrySelected(DialogHandle handle, int id, int index, bool selected) override {
        Control *control = Find(handle, id);
        if (control == nullptr || control->store == nullptr) return;
        if (index < 0 || index >= static_cast<int>(control->entries.size())) return;
        GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(control->widget));
        GtkTreePath *path = PathOf(index);
        Quietly(handle, [&] {
            if (selected) gtk_tree_selection_select_path(selection, path);
            else gtk_tree_selection_unselect_path(selection, path);
        });
        // The selection does not take over the path, so it is freed here.
        gtk_tree_path_free(path);
    }

    bool IsEntrySelected(DialogHandle handle, int id, int index) override {
        Control *control = Find(handle, id);
        if (control == nullptr || control->store == nullptr) return false;
        if (index < 0 || index >= static_cast<int>(control->entries.size())) return false;
        GtkTreePath *path = PathOf(index);
        const bool selected = gtk_tree_selection_path_is_selected(
            gtk_tree_view_get_selection(GTK_TREE_VIEW(control->widget)), path);
        gtk_tree_path_free(path);
        return selected;
    }

    void SetFocus(DialogHandle handle, int id) override {
        Control *control = Find(handle, id);
        if (control == nullptr) return;
        Window *window = WindowOf(handle);
        // The old value is saved rather than assumed false. If a focus handler calls SetFocus
        // again during the grab, the inner call restores true and the outer move stays marked
        // until it is finished.
        const bool moving = window->movingFocus;
        window->movingFocus = true;
        gtk_widget_grab_focus(control->widget);
        window->movingFocus = moving;
    }

    int FocusedControl(DialogHandle handle) override {
        Window *window = WindowOf(handle);
        // The window's focus widget is remembered even while another window is active, so this
        // also answers for a dialog in the background.
        return ControlIdOf(*window, gtk_window_get_focus(GTK_WINDOW(window->window)));
    }

    // The position is kept as it was given and fitted only for display. A position of 150 fills a
    // bar of 0 to 100, and widening the range to 0 to 300 then shows it half full.
    void SetProgressRange(DialogHandle handle, int id, int low, int high) override {
        Control *control = Find(handle, id);
        if (control == nullptr || !GTK_IS_PROGRESS_BAR(control->widget)) return;
        control->low = low;
        control->high = high;
        ShowProgress(*control);
    }

    void SetProgressPosition(DialogHandle handle, int id, int position) override {
        Control *control = Find(handle, id);
        if (control == nullptr || !GTK_IS_PROGRESS_BAR(control->widget)) return;
        control->position = position;
        ShowProgress(*control);
    }

    int ShowMessage(DialogHandle handle, const char *text, MessageButtons buttons) override {
        // A null handle means the message belongs to no particular dialog, so the innermost open
        // one, or else the active window, becomes the owner.
        GtkWindow *owner = handle ? GTK_WINDOW(WindowOf(handle)->window) : OwnerWindow();
        return RunMessageBox(owner, text, MessageBoxTitle(), buttons);
    }

    bool ChooseFile(const ui::FileChooserRequest &request, char *out, int capacity) override {
        return RunFileChooser(OwnerWindow(), request, out, capacity);
    }

    bool ChooseFolder(const ui::FolderChooserRequest &request, char *out, int capacity) override {
        return RunFolderChooser(OwnerWindow(), request, out, capacity);
    }

    // Runs what is pending, up to a bound of events and of time, and goes back: the transfer
    // that pumps here answers the terminal between its reads, and a steady stream of window
    // events (an accessibility client reading the windows, the pointer moving over them) would
    // otherwise keep it from the line until the terminal gave up. What is left runs at the next
    // call, which comes before the next read of the line.
    void PumpEvents() override {
        const gint64 until = g_get_monotonic_time() + kPumpMicroseconds;
        // Asks for pending events first, so an idle call returns at once instead of using up its
        // time.
        for (int handled = 0; handled < kPumpEvents && gtk_events_pending(); ++handled) {
            // FALSE keeps GTK from blocking when nothing is ready.
            gtk_main_iteration_do(FALSE);
            // Tested after the event, so each call with something pending makes progress. A single
            // slow handler can therefore run past the limit.
            if (g_get_monotonic_time() >= until) break;
        }
    }

  private:
    // Builds the empty window and its title bar, but leaves the window itself hidden; RunModal or
    // CenterDialog shows it. `layout` must be set beforehand.
    static void CreateWindow(Window &window) {
        const ui::DialogTable &layout = *window.layout;
        window.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWindow *gtkWindow = GTK_WINDOW(window.window);
        gtk_style_context_add_class(gtk_widget_get_style_context(window.window), "rukht-dialog");
        gtk_window_set_type_hint(gtkWindow, GDK_WINDOW_TYPE_HINT_DIALOG);
        gtk_window_set_modal(gtkWindow, TRUE);
        gtk_window_set_resizable(gtkWindow, FALSE);
        // Ties the dialog to its owner, so that window managers keep it above that window.
        if (GtkWindow *owner = OwnerWindow()) gtk_window_set_transient_for(gtkWindow, owner);
        const std::string title = ToUtf8(layout.title);
        gtk_window_set_title(gtkWindow, title.c_str());
        // The title bar is drawn by the dialog itself, so it carries the small icon and the close
        // box also where no window manager draws one.
        GtkWidget *bar = gtk_header_bar_new();
        gtk_header_bar_set_title(GTK_HEADER_BAR(bar), title.c_str());
        gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
        gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), "icon:close");
        // Done before the window is shown, because GTK may not be able to replace the title bar of
        // a visible window.
        gtk_window_set_titlebar(gtkWindow, bar);
        gtk_widget_show(bar);
        // Fills in unitX and unitY, which the size below depends on.
        MeasureDialogUnits(window);
        window.fixed = gtk_fixed_new();
        // Adding 0.5 before the cast rounds to the nearest pixel: 201 units at 1.75 are 351.75
        // pixels, which gives 352 instead of 351.
        gtk_widget_set_size_request(window.fixed, static_cast<int>(layout.width * window.unitX + 0.5),
                                    static_cast<int>(layout.height * window.unitY + 0.5));
        gtk_container_add(GTK_CONTAINER(window.window), window.fixed);
        gtk_widget_show(window.fixed);
    }
};

}  // namespace
}  // namespace rukht::gtk_dialogs

namespace rukht::gtk_dialogs {

// Null when GTK is not ready. Otherwise the caller owns the platform and hands it back to
// StopGtkPlatform.
ui::DialogPlatform *StartGtkPlatform() {
    if (!GtkReady()) return nullptr;
    return new GtkDialogPlatform();
}

// The counterpart of the `new` above, so creation and deletion stay on the same side of the module
// boundary. Null does nothing.
void StopGtkPlatform(ui::DialogPlatform *platform) { delete platform; }

}  // namespace rukht::gtk_dialogs
