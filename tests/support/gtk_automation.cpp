// The test hooks over the GTK back end: steps run from a GLib timeout, so they act while the
// dialogs run their own event loops, exactly where a user's clicks would arrive.
#include <cstring>
#include <deque>

#include "support/dialog_automation.h"
#include "gui/gtk/gtk_platform.h"
#include "gui/gtk/gtk_window.h"
#include "platform/text_encoding.h"
#include "ui/dialog_platform.h"

namespace rukht::automation {
namespace {

using gtk_dialogs::Control;
using gtk_dialogs::OpenWindows;
using gtk_dialogs::RunningModalBox;
using gtk_dialogs::Window;

constexpr unsigned kStepMilliseconds = 10;
// How long a dialog is left alone before it counts as showing what its logic last did (a
// changed text is laid out and drawn over the next few frames).
constexpr gint64 kSettleMicroseconds = 300 * 1000;

std::deque<Step> &Steps() {
    static std::deque<Step> steps;
    return steps;
}
unsigned g_timer = 0;
int g_running = 0;
int g_holding = 0;  // > 0 while a step takes a picture: the steps after it wait

// One step per tick, so that what a step set going (a box closing, a dialog opening) happens
// before the next one looks. A step may block in a box or a transfer that runs an event loop
// of its own; the timer ticks again inside it, so the steps after it go on meanwhile.
gboolean RunNextStep(gpointer) {
    if (g_holding > 0) return G_SOURCE_CONTINUE;
    if (Steps().empty()) {
        if (g_running > 0) return G_SOURCE_CONTINUE;
        g_timer = 0;
        return G_SOURCE_REMOVE;
    }
    Step step = std::move(Steps().front());
    Steps().pop_front();
    ++g_running;
    const bool done = step();
    --g_running;
    if (!done) Steps().push_front(std::move(step));
    return G_SOURCE_CONTINUE;
}

Window *Top() { return OpenWindows().empty() ? nullptr : OpenWindows().back(); }

Control *Find(int id) {
    Window *window = Top();
    if (window == nullptr) return nullptr;
    auto it = window->controls.find(id);
    return it == window->controls.end() ? nullptr : &it->second;
}

// Moves the focus onto the control as a click or the Tab key would; false when the dialog's
// logic kept it where it was.
bool FocusOn(Control &control) {
    // A box or chooser over the dialogs keeps the user's hands off them.
    if (RunningModalBox() != nullptr || !gtk_widget_get_sensitive(control.outer)) return false;
    if (!gtk_widget_get_can_focus(control.widget)) return true;
    gtk_widget_grab_focus(control.widget);
    return gtk_window_get_focus(GTK_WINDOW(Top()->window)) == control.widget;
}

ui::DialogPlatform *Platform() { return ui::CurrentPlatform(); }

}  // namespace

ui::DialogPlatform *GtkPlatform() {
    static ui::DialogPlatform *const platform = gtk_dialogs::StartGtkPlatform();
    return platform;
}

bool UseGtkDialogs() {
    if (GtkPlatform() == nullptr) return false;
    ui::SetCurrentPlatform(GtkPlatform());
    return true;
}

void RunScript(std::vector<Step> steps) {
    Steps().assign(steps.begin(), steps.end());
    if (g_timer != 0) return;
    GSource *source = g_timeout_source_new(kStepMilliseconds);
    g_source_set_can_recurse(source, TRUE);
    g_source_set_callback(source, RunNextStep, nullptr, nullptr);
    g_timer = g_source_attach(source, nullptr);
    g_source_unref(source);
}

bool ScriptDone() { return Steps().empty() && g_running == 0; }

std::string TopDialog() { return Top() ? Top()->layout->resource : ""; }

bool Click(int id) {
    Control *control = Find(id);
    if (control == nullptr || !FocusOn(*control) || !GTK_IS_BUTTON(control->widget)) return false;
    gtk_button_clicked(GTK_BUTTON(control->widget));
    return true;
}

bool Type(int id, const std::string &text) {
    Control *control = Find(id);
    if (control == nullptr || !FocusOn(*control)) return false;
    const std::string utf8 = gtk_dialogs::ToUtf8(text.c_str());
    if (GTK_IS_ENTRY(control->widget)) {
        if (!gtk_editable_get_editable(GTK_EDITABLE(control->widget))) return false;
        gtk_editable_delete_text(GTK_EDITABLE(control->widget), 0, -1);
        int at = 0;
        gtk_editable_insert_text(GTK_EDITABLE(control->widget), utf8.c_str(), static_cast<int>(utf8.size()), &at);
        return true;
    }
    if (GTK_IS_TEXT_VIEW(control->widget)) {
        if (!gtk_text_view_get_editable(GTK_TEXT_VIEW(control->widget))) return false;
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(control->widget)), utf8.c_str(), -1);
        return true;
    }
    return false;
}

std::string Text(int id) {
    if (Top() == nullptr || Platform() == nullptr) return {};
    char text[4096];
    Platform()->GetText(gtk_dialogs::HandleOf(Top()), id, text, sizeof text);
    return text;
}

bool Enabled(int id) {
    Control *control = Find(id);
    return control != nullptr && gtk_widget_get_sensitive(control->outer);
}

void EndTopDialog(int value) {
    if (Top() != nullptr && Platform() != nullptr) Platform()->EndDialog(gtk_dialogs::HandleOf(Top()), value);
}

bool Choose(int id, int index) {
    Control *control = Find(id);
    if (control == nullptr || !GTK_IS_COMBO_BOX(control->widget) || !FocusOn(*control)) return false;
    gtk_combo_box_set_active(GTK_COMBO_BOX(control->widget), index);
    return true;
}

bool DoubleClick(int id, int index) {
    Control *control = Find(id);
    if (control == nullptr || !GTK_IS_TREE_VIEW(control->widget) || !FocusOn(*control)) return false;
    if (index < 0 || index >= static_cast<int>(control->entries.size())) return false;
    GtkTreeView *view = GTK_TREE_VIEW(control->widget);
    GtkTreePath *path = gtk_tree_path_new_from_indices(index, -1);
    GtkTreeSelection *selection = gtk_tree_view_get_selection(view);
    gtk_tree_selection_unselect_all(selection);
    gtk_tree_selection_select_path(selection, path);
    gtk_tree_view_row_activated(view, path, gtk_tree_view_get_column(view, 0));
    gtk_tree_path_free(path);
    return true;
}

double ProgressFraction(int id) {
    Control *control = Find(id);
    if (control == nullptr || !GTK_IS_PROGRESS_BAR(control->widget)) return 0.0;
    return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(control->widget));
}

bool BoxOpen() { return RunningModalBox() != nullptr; }

std::string BoxText() {
    GtkWidget *box = RunningModalBox();
    if (box == nullptr || !GTK_IS_MESSAGE_DIALOG(box)) return {};
    gchar *text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    std::string cp932 = gtk_dialogs::ToCp932(text);
    g_free(text);
    return cp932;
}

bool AnswerBox(int button) {
    GtkWidget *box = RunningModalBox();
    if (box == nullptr || !GTK_IS_MESSAGE_DIALOG(box)) return false;
    gtk_dialog_response(GTK_DIALOG(box), button == 1 ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    return true;
}

// The chooser takes the path the way a user's typing would; an open dialog shows a chosen
// file only once its folder has loaded, so the step waits for that before confirming.
bool AnswerChooser(const std::string &path) {
    GtkWidget *box = RunningModalBox();
    if (box == nullptr || !GTK_IS_FILE_CHOOSER(box)) return false;
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(box);
    if (path.empty()) {
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
        return true;
    }
    const std::string native = NativePath(path.c_str());
    if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
        // The folder loads first; the name is typed once it shows.
        gchar *folder = g_path_get_dirname(native.c_str());
        gchar *current = gtk_file_chooser_get_current_folder(chooser);
        const bool there = current != nullptr && std::strcmp(current, folder) == 0;
        if (!there) gtk_file_chooser_set_current_folder(chooser, folder);
        g_free(current);
        g_free(folder);
        if (!there) return false;
        gchar *name = g_path_get_basename(native.c_str());
        gtk_file_chooser_set_current_name(chooser, name);
        g_free(name);
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_ACCEPT);
        return true;
    }
    gchar *current = gtk_file_chooser_get_filename(chooser);
    const bool shown = current != nullptr && native == current;
    g_free(current);
    if (!shown) {
        gtk_file_chooser_set_filename(chooser, native.c_str());
        return false;
    }
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_ACCEPT);
    return true;
}

std::vector<Place> ControlPlaces() {
    std::vector<Place> places;
    Window *window = Top();
    if (window == nullptr) return places;
    for (const auto &[key, control] : window->controls) {
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(control.outer, window->fixed, 0, 0, &x, &y);
        GtkAllocation allocation;
        gtk_widget_get_allocation(control.outer, &allocation);
        places.push_back({control.layout->id, x, y, allocation.width, allocation.height});
    }
    return places;
}

double UnitX() { return Top() ? Top()->unitX : 0.0; }
double UnitY() { return Top() ? Top()->unitY : 0.0; }

namespace {

GtkWidget *Shown() { return RunningModalBox() ? RunningModalBox() : Top() ? Top()->window : nullptr; }

}  // namespace

// Waits without asking for frames itself: a dialog that is drawn again and again would keep
// the text views from laying out their text, which they do when nothing more urgent waits.
bool Settled() {
    static GtkWidget *waitingFor = nullptr;
    static gint64 since = 0;
    GtkWidget *widget = Shown();
    if (widget == nullptr) return false;
    if (waitingFor != widget) {
        waitingFor = widget;
        since = g_get_monotonic_time();
        gtk_widget_queue_draw(widget);
        return false;
    }
    if (g_get_monotonic_time() - since < kSettleMicroseconds) return false;
    waitingFor = nullptr;
    return true;
}

// The pending events run first, so that the picture shows what was laid out last; the script's
// own steps do not run meanwhile: the next one (a press that opens another dialog, say) would
// change the dialog before it is drawn.
bool SaveScreenshot(const std::string &pngPath) {
    GtkWidget *widget = Shown();
    if (widget == nullptr || !gtk_widget_get_realized(widget)) return false;
    ++g_holding;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    --g_holding;
    const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
    return written;
}

namespace {

// The screen's pixels under `widget`, read from the root window: what the X server shows
// there, whoever drew it. It runs no events: a step that looks must not set the next going.
GdkPixbuf *ScreenUnder(GtkWidget *widget) {
    if (widget == nullptr || !gtk_widget_get_mapped(widget)) return nullptr;
    gdk_display_sync(gtk_widget_get_display(widget));
    GtkWidget *top = gtk_widget_get_toplevel(widget);
    int x = 0, y = 0, rootX = 0, rootY = 0;
    if (!gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y)) return nullptr;
    gdk_window_get_origin(gtk_widget_get_window(top), &rootX, &rootY);
    GtkAllocation topAllocation;
    gtk_widget_get_allocation(top, &topAllocation);  // a toplevel's own window starts at its allocation
    const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
    if (width <= 0 || height <= 0) return nullptr;
    return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rootX + x - topAllocation.x,
                                      rootY + y - topAllocation.y, width, height);
}

}  // namespace

ScreenPicture CaptureControl(int id) {
    ScreenPicture picture;
    Control *control = Find(id);
    GdkPixbuf *pixbuf = control ? ScreenUnder(control->outer) : nullptr;
    if (pixbuf == nullptr) return picture;
    picture.width = gdk_pixbuf_get_width(pixbuf);
    picture.height = gdk_pixbuf_get_height(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar *data = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const guchar *p = data + y * stride + x * channels;
            picture.pixels.push_back((unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2]);
        }
    g_object_unref(pixbuf);
    return picture;
}

bool SaveScreenCapture(const std::string &pngPath) {
    GdkPixbuf *pixbuf = ScreenUnder(Shown());
    if (pixbuf == nullptr) return false;
    const bool written = gdk_pixbuf_save(pixbuf, pngPath.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return written;
}

}  // namespace rukht::automation
