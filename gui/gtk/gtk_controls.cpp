// The controls of a GTK dialog: one widget per table row at its place in dialog units, and
// the signals that reach the logic as the Win32 dialog manager's notifications would:
// a button's click, a check box's click after its tick changed, a list's selection change or
// double click made by the user (never a change the logic made itself), Enter as command 1,
// Escape and the close box as command 2, and the question whether the focus may leave a
// control before it does; and the name each control has for assistive technology.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gui/gtk/gtk_window.h"

namespace rukht::gtk_dialogs {
namespace {

using ui::ControlKind;
using ui::ControlRow;
using ui::kNoControlId;
using ui::Notification;

const char kControlIdKey[] = "rukht-control-id";

int Px(double units, double perUnit) { return static_cast<int>(units * perUnit + 0.5); }

bool Quiet(const Window *window) { return window->quiet > 0 || window->ended; }

void Send(Window *window, int id, Notification notification) {
    window->logic->Command(HandleOf(window), id, notification);
}

// ---- Notifications ---------------------------------------------------------------------------

void OnClicked(GtkButton *button, Window *window) {
    if (Quiet(window)) return;
    const int id = ControlIdOf(*window, GTK_WIDGET(button));
    if (window->pressRefused) {
        window->pressRefused = false;
        if (GTK_IS_TOGGLE_BUTTON(button)) {  // the tick goes back: the click never happened
            ++window->quiet;
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button),
                                         !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)));
            --window->quiet;
        }
        return;
    }
    Send(window, id, Notification::Clicked);
}

void OnToggled(GtkToggleButton *button, Window *window) { OnClicked(GTK_BUTTON(button), window); }

void OnComboChanged(GtkComboBox *combo, Window *window) {
    if (Quiet(window)) return;
    Send(window, ControlIdOf(*window, GTK_WIDGET(combo)), Notification::SelectionChanged);
}

void OnSelectionChanged(GtkTreeSelection *selection, Window *window) {
    if (Quiet(window)) return;
    GtkWidget *view = GTK_WIDGET(gtk_tree_selection_get_tree_view(selection));
    Send(window, ControlIdOf(*window, view), Notification::SelectionChanged);
}

void OnRowActivated(GtkTreeView *view, GtkTreePath *, GtkTreeViewColumn *, Window *window) {
    if (Quiet(window)) return;
    Send(window, ControlIdOf(*window, GTK_WIDGET(view)), Notification::DoubleClicked);
}

// A press starts afresh: only a focus refused during this press voids it.
gboolean OnPress(GtkWidget *, GdkEvent *, Window *window) {
    window->pressRefused = false;
    return FALSE;
}

// ---- What may be typed -------------------------------------------------------------------------

bool AllDigits(const char *text, int length) {
    for (int i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// What the user types into an edit: digits only where the edit takes digits, and no more
// characters than its limit (the logic's own texts are not held to it, as on Windows). Returns
// how many bytes of `text` may go in, or -1 for all of them.
int TypedBytes(const Control &control, int have, const char *text, int length) {
    if ((control.layout->style & ui::kStyleDigits) && !AllDigits(text, length)) return 0;
    if (control.limit <= 0) return -1;
    const int adding = static_cast<int>(g_utf8_strlen(text, length));
    if (have + adding <= control.limit) return -1;
    const int room = std::max(0, control.limit - have);
    return static_cast<int>(g_utf8_offset_to_pointer(text, room) - text);
}

void OnEntryInsert(GtkEditable *editable, const char *text, int length, int *position, Control *control) {
    if (Quiet(control->window)) return;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    const int have = static_cast<int>(g_utf8_strlen(gtk_entry_get_text(GTK_ENTRY(editable)), -1));
    const int allowed = TypedBytes(*control, have, text, length);
    if (allowed < 0) return;
    g_signal_stop_emission_by_name(editable, "insert-text");
    if (allowed == 0) {
        gtk_widget_error_bell(GTK_WIDGET(editable));
        return;
    }
    g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnEntryInsert), control);
    gtk_editable_insert_text(editable, text, allowed, position);
    g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnEntryInsert), control);
}

void OnBufferInsert(GtkTextBuffer *buffer, GtkTextIter *where, const char *text, int length, Control *control) {
    if (Quiet(control->window)) return;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    const int allowed = TypedBytes(*control, gtk_text_buffer_get_char_count(buffer), text, length);
    if (allowed < 0) return;
    g_signal_stop_emission_by_name(buffer, "insert-text");
    if (allowed == 0) return;
    g_signal_handlers_block_by_func(buffer, reinterpret_cast<gpointer>(OnBufferInsert), control);
    gtk_text_buffer_insert(buffer, where, text, allowed);
    g_signal_handlers_unblock_by_func(buffer, reinterpret_cast<gpointer>(OnBufferInsert), control);
}

// ---- The window's own signals ------------------------------------------------------------------

bool IsPushButton(GtkWidget *widget) { return GTK_IS_BUTTON(widget) && !GTK_IS_TOGGLE_BUTTON(widget); }

// Escape and the close box send command 2, which a disabled button 2 refuses.
void SendClose(Window *window) {
    auto it = window->controls.find(2);
    if (it != window->controls.end() && !gtk_widget_get_sensitive(it->second.outer)) return;
    Send(window, 2, Notification::Clicked);
}

gboolean OnKey(GtkWidget *widget, GdkEventKey *event, Window *window) {
    window->pressRefused = false;
    if (Quiet(window)) return FALSE;
    const guint key = event->keyval;
    if (key == GDK_KEY_Escape) {
        SendClose(window);
        return TRUE;
    }
    if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_ISO_Enter) {
        // Enter on a push button presses that button, as on Windows; anywhere else it is
        // the dialog's command 1.
        if (IsPushButton(gtk_window_get_focus(GTK_WINDOW(widget)))) return FALSE;
        Send(window, 1, Notification::Clicked);
        return TRUE;
    }
    return FALSE;
}

gboolean OnDelete(GtkWidget *, GdkEvent *, Window *window) {
    if (!Quiet(window)) SendClose(window);
    return TRUE;  // the logic ends the dialog, or does not
}

bool MovedByPointer() {
    GdkEvent *event = gtk_get_current_event();
    if (event == nullptr) return false;
    const bool pointer = event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS;
    gdk_event_free(event);
    return pointer;
}

void OnSetFocus(GtkWindow *gtkWindow, GtkWidget *to, Window *window) {
    if (Quiet(window) || window->movingFocus || window->askingFocus) return;
    const int from = ControlIdOf(*window, gtk_window_get_focus(gtkWindow));
    const int toId = ControlIdOf(*window, to);
    if (from == kNoControlId || from == toId) return;
    window->askingFocus = true;
    const bool may = window->logic->FocusLeaving(HandleOf(window), from, toId);
    window->askingFocus = false;
    if (may) return;
    g_signal_stop_emission_by_name(gtkWindow, "set-focus");
    if (MovedByPointer()) window->pressRefused = true;
}

// ---- Building ----------------------------------------------------------------------------------

void Tag(GtkWidget *widget, int id) { g_object_set_data(G_OBJECT(widget), kControlIdKey, GINT_TO_POINTER(id + 1)); }

GtkWidget *Scrolled(GtkWidget *inner, GtkPolicyType horizontal) {
    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), horizontal, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(scrolled), inner);
    return scrolled;
}

// Static text keeps to its box as on Windows: what does not fit is cut off, the box never
// grows over its neighbours.
GtkWidget *Clipped(GtkWidget *inner) {
    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_NONE);
    gtk_container_add(GTK_CONTAINER(scrolled), inner);
    if (GtkWidget *viewport = gtk_bin_get_child(GTK_BIN(scrolled)); GTK_IS_VIEWPORT(viewport))
        gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
    return scrolled;
}

GtkWidget *MakeLabel(const ControlRow &layout, const std::string &caption) {
    GtkWidget *label = gtk_label_new(caption.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    const bool centred = (layout.style & ui::kStyleCentred) != 0;
    gtk_label_set_justify(GTK_LABEL(label), centred ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
    gtk_label_set_xalign(GTK_LABEL(label), centred ? 0.5f : 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    return label;
}

struct Made {
    GtkWidget *widget;
    GtkWidget *outer;
};

Made MakeEdit(Control &control, const std::string &caption) {
    const ControlRow &layout = *control.layout;
    const bool readOnly = (layout.style & ui::kStyleReadOnly) != 0;
    if (layout.style & ui::kStyleMultiLine) {
        GtkWidget *view = gtk_text_view_new();
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
        gtk_text_view_set_editable(GTK_TEXT_VIEW(view), !readOnly);
        gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), !readOnly);
        gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(view), FALSE);
        gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 2);
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), caption.c_str(), -1);
        g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), "insert-text", G_CALLBACK(OnBufferInsert),
                         &control);
        return {view, Scrolled(view, GTK_POLICY_EXTERNAL)};
    }
    GtkWidget *entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), caption.c_str());
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
    gtk_editable_set_editable(GTK_EDITABLE(entry), !readOnly);
    if (layout.style & ui::kStylePassword) {
        gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
        gtk_entry_set_invisible_char(GTK_ENTRY(entry), '*');
    }
    if (layout.style & ui::kStyleCentred) gtk_entry_set_alignment(GTK_ENTRY(entry), 0.5f);
    g_signal_connect(entry, "insert-text", G_CALLBACK(OnEntryInsert), &control);
    return {entry, entry};
}

Made MakeItemList(Window &window, Control &control) {
    control.store = gtk_list_store_new(1, G_TYPE_STRING);
    GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(control.store));
    g_object_unref(control.store);  // the view keeps it
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
    gtk_tree_view_set_activate_on_single_click(GTK_TREE_VIEW(view), FALSE);
    GtkCellRenderer *cell = gtk_cell_renderer_text_new();
    g_object_set(cell, "ypad", 0, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view),
                                gtk_tree_view_column_new_with_attributes("", cell, "text", 0, nullptr));
    GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
    g_signal_connect(selection, "changed", G_CALLBACK(OnSelectionChanged), &window);
    g_signal_connect(view, "row-activated", G_CALLBACK(OnRowActivated), &window);
    return {view, Scrolled(view, GTK_POLICY_AUTOMATIC)};
}

// A caption wider than its button or check box is cut at the control's edge, as Windows cuts it,
// rather than widening the control past its place in the table.
GtkWidget *WithCutCaption(GtkWidget *button) {
    if (GtkWidget *label = gtk_bin_get_child(GTK_BIN(button)); GTK_IS_LABEL(label))
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    return button;
}

Made MakeControl(Window &window, Control &control) {
    const ControlRow &layout = *control.layout;
    const std::string caption = ToUtf8(layout.caption ? layout.caption : "");
    switch (layout.kind) {
    case ControlKind::IconButton: {  // the icon alone; the caption stays its text
        GtkWidget *button = gtk_button_new();
        gtk_widget_set_name(button, caption.c_str());
        g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), &window);
        return {button, button};
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        GtkWidget *button = WithCutCaption(gtk_button_new_with_label(caption.c_str()));
        g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), &window);
        return {button, button};
    }
    case ControlKind::CheckBox: {
        GtkWidget *box = WithCutCaption(gtk_check_button_new_with_label(caption.c_str()));
        g_signal_connect(box, "toggled", G_CALLBACK(OnToggled), &window);
        return {box, box};
    }
    case ControlKind::GroupBox: {
        GtkWidget *frame = gtk_frame_new(caption.empty() ? nullptr : caption.c_str());
        return {frame, frame};
    }
    case ControlKind::Label: {
        GtkWidget *label = MakeLabel(layout, caption);
        return {label, Clipped(label)};
    }
    case ControlKind::Edit: return MakeEdit(control, caption);
    case ControlKind::DropDownList: {
        GtkWidget *combo = gtk_combo_box_text_new();
        g_signal_connect(combo, "changed", G_CALLBACK(OnComboChanged), &window);
        return {combo, combo};
    }
    case ControlKind::ItemList: return MakeItemList(window, control);
    case ControlKind::ProgressBar: {
        GtkWidget *bar = gtk_progress_bar_new();
        return {bar, bar};
    }
    case ControlKind::Icon: {
        GtkWidget *image = gtk_image_new();
        return {image, image};
    }
    }
    return {nullptr, nullptr};
}

// A drop-down list's height in its table is that of its opened list; closed, it is one line.
int ClosedHeight(const Window &window, const ControlRow &layout) {
    return layout.kind == ControlKind::DropDownList ? Px(std::min(layout.height, 14), window.unitY)
                                                    : Px(layout.height, window.unitY);
}

void Place(Window &window, Control &control, int tableIndex) {
    const ControlRow &layout = *control.layout;
    const int width = Px(layout.width, window.unitX), height = ClosedHeight(window, layout);
    gtk_widget_set_size_request(control.outer, width, height);
    gtk_fixed_put(GTK_FIXED(window.fixed), control.outer, Px(layout.x, window.unitX), Px(layout.y, window.unitY));
    g_signal_connect(control.widget, "button-press-event", G_CALLBACK(OnPress), &window);
    (void)tableIndex;
}

// ---- Names for assistive technology ------------------------------------------------------------

std::string Trimmed(const char *cp932) {
    std::string text = cp932 ? cp932 : "";
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool Inside(const ControlRow &inner, const ControlRow &outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The name a screen reader gives a control that shows no text of its own (edits, lists,
// drop-down lists, the progress bar, icons), as Windows finds it: the label just before it in
// the table, else the caption of the innermost frame it stands in. Empty for none.
std::string NameFromNeighbours(const ui::DialogTable &layout, int index, int *labelIndex) {
    *labelIndex = -1;
    const ControlRow &row = layout.controls[index];
    if (index > 0) {
        const ControlRow &before = layout.controls[index - 1];
        if (before.kind == ControlKind::Label && before.id == kNoControlId && before.caption && *before.caption) {
            *labelIndex = index - 1;
            return Trimmed(before.caption);
        }
    }
    const ControlRow *frame = nullptr;
    for (int i = 0; i < layout.controlCount; ++i) {
        const ControlRow &candidate = layout.controls[i];
        if (candidate.kind != ControlKind::GroupBox || !Inside(row, candidate)) continue;
        if (frame == nullptr || Inside(candidate, *frame)) frame = &candidate;
    }
    return frame ? Trimmed(frame->caption) : std::string();
}

bool ShowsNoText(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::DropDownList || kind == ControlKind::ItemList ||
           kind == ControlKind::ProgressBar || kind == ControlKind::Icon;
}

// Every control gets a name that an accessibility client (AT-SPI) reads: buttons, check boxes,
// frames and labels have theirs from their text; an icon button is named by its caption (the
// text Windows keeps as such a button's window text: "UP", "DOWN"); the others by their
// neighbours, and their label is marked as labelling them.
void NameForAssistiveTechnology(const ui::DialogTable &layout, const std::vector<Control *> &byRow) {
    for (int i = 0; i < layout.controlCount; ++i) {
        const ControlRow &row = layout.controls[i];
        AtkObject *accessible = gtk_widget_get_accessible(byRow[i]->widget);
        if (row.kind == ControlKind::IconButton) {
            atk_object_set_name(accessible, ToUtf8(row.caption).c_str());
            continue;
        }
        if (!ShowsNoText(row.kind)) continue;
        int labelIndex = -1;
        const std::string name = NameFromNeighbours(layout, i, &labelIndex);
        if (!name.empty()) atk_object_set_name(accessible, ToUtf8(name.c_str()).c_str());
        if (labelIndex < 0) continue;
        AtkObject *label = gtk_widget_get_accessible(byRow[labelIndex]->widget);
        atk_object_add_relationship(accessible, ATK_RELATION_LABELLED_BY, label);
        atk_object_add_relationship(label, ATK_RELATION_LABEL_FOR, accessible);
    }
}

}  // namespace

int ControlIdOf(const Window &window, GtkWidget *widget) {
    for (GtkWidget *w = widget; w != nullptr && w != window.fixed; w = gtk_widget_get_parent(w)) {
        const int tagged = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), kControlIdKey));
        if (tagged != 0) return tagged - 1;
    }
    return kNoControlId;
}

void BuildControls(Window &window) {
    const ui::DialogTable &layout = *window.layout;
    GList *focusChain = nullptr;
    std::vector<Control *> byRow;
    // Controls without an id (labels, group boxes) are placed too, under a key of their own
    // below every real id, so that the logic can never reach them.
    int anonymous = -1000000;
    for (int i = 0; i < layout.controlCount; ++i) {
        const ControlRow &row = layout.controls[i];
        const int key = row.id == kNoControlId ? anonymous++ : row.id;
        Control &control = window.controls[key];
        byRow.push_back(&control);
        control.window = &window;
        control.layout = &row;
        control.limit = row.textLimit;
        const Made made = MakeControl(window, control);
        control.widget = made.widget;
        control.outer = made.outer;
        if (row.id != kNoControlId) Tag(control.outer, row.id), Tag(control.widget, row.id);
        Place(window, control, i);
        if (row.icon != nullptr) {
            GdkPixbuf *image = DrawIcon(
                row.icon, std::max(8, std::min({Px(row.width, window.unitX), Px(row.height, window.unitY), 36}) - 4));
            if (image != nullptr && GTK_IS_IMAGE(control.widget))
                gtk_image_set_from_pixbuf(GTK_IMAGE(control.widget), image);
            if (image != nullptr && GTK_IS_BUTTON(control.widget)) {
                gtk_button_set_image(GTK_BUTTON(control.widget), gtk_image_new_from_pixbuf(image));
                gtk_button_set_always_show_image(GTK_BUTTON(control.widget), TRUE);
            }
            if (image != nullptr) g_object_unref(image);
        }
        if (gtk_widget_get_can_focus(control.widget) || GTK_IS_COMBO_BOX(control.widget) ||
            GTK_IS_SCROLLED_WINDOW(control.outer))
            focusChain = g_list_append(focusChain, control.outer);
        gtk_widget_show_all(control.outer);
    }
    // The Tab key walks the controls in the order of the table, as in a dialog template.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(window.fixed), focusChain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(focusChain);
    NameForAssistiveTechnology(layout, byRow);
}

void ConnectWindowSignals(Window &window) {
    g_signal_connect(window.window, "key-press-event", G_CALLBACK(OnKey), &window);
    g_signal_connect(window.window, "delete-event", G_CALLBACK(OnDelete), &window);
    g_signal_connect(window.window, "set-focus", G_CALLBACK(OnSetFocus), &window);
}

std::string DialogFontFamilies(const char *cp932Face) {
    // The dialogs' own face first, then the proportional Gothic faces that Linux has.
    std::string families = ToUtf8(cp932Face ? cp932Face : "");
    families += families.empty() ? "" : ",";
    families += "MS PGothic,IPAPGothic,IPA Pゴシック,Noto Sans CJK JP,sans-serif";
    return families;
}

// As the Win32 dialog manager does: the average width of the 52 Latin letters, rounded, and
// the font's height; a dialog unit is a quarter of the one and an eighth of the other.
void MeasureDialogUnits(Window &window) {
    const std::string description = DialogFontFamilies(window.layout->font) + " " +
                                    std::to_string(window.layout->fontPoints > 0 ? window.layout->fontPoints : 9);
    PangoFontDescription *font = pango_font_description_from_string(description.c_str());
    PangoLayout *sample = gtk_widget_create_pango_layout(window.window,
                                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    pango_layout_set_font_description(sample, font);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(sample, &width, &height);
    PangoFontMetrics *metrics = pango_context_get_metrics(pango_layout_get_context(sample), font, nullptr);
    const int lineHeight = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) +
                                        pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    g_object_unref(sample);
    pango_font_description_free(font);
    const int averageWidth = (width / 26 + 1) / 2;
    window.unitX = std::max(1, averageWidth) / 4.0;
    window.unitY = std::max(1, lineHeight > 0 ? lineHeight : height) / 8.0;
}

// The families for CSS, each quoted.
std::string CssFamilies() {
    const std::string families = DialogFontFamilies(nullptr);
    std::string css, name;
    for (size_t i = 0; i <= families.size(); ++i) {
        if (i == families.size() || families[i] == ',') {
            if (!name.empty()) css += (css.empty() ? "\"" : ", \"") + name + "\"";
            name.clear();
        } else {
            name += families[i];
        }
    }
    return css;
}

void InstallDialogStyle() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    const std::string css =
        "window.rukht-dialog, window.rukht-dialog * { font-family: " + CssFamilies() +
        "; font-size: 9pt; }\n"
        "window.rukht-dialog button { padding: 0 1px; min-height: 0; min-width: 0; }\n"
        "window.rukht-dialog scrolledwindow viewport { background: transparent; }\n"
        "window.rukht-dialog scrollbar slider { min-height: 6px; }\n"
        "window.rukht-dialog headerbar button { padding: 2px; }\n"
        "window.rukht-dialog headerbar { min-height: 0; padding: 2px 4px; }\n"
        "window.rukht-dialog entry { padding: 0 3px; min-height: 0; }\n"
        "window.rukht-dialog combobox button { padding: 0 3px; min-height: 0; }\n"
        "window.rukht-dialog checkbutton { padding: 0; min-height: 0; }\n"
        "window.rukht-dialog checkbutton check { margin: 0 4px 0 0; }\n"
        "window.rukht-dialog progressbar trough, window.rukht-dialog progressbar progress { min-height: 12px; }\n"
        "window.rukht-dialog frame > label { margin: 0 2px; }\n";
    GtkCssProvider *provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

}  // namespace rukht::gtk_dialogs
