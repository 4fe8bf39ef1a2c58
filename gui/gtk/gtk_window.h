// The GTK 3 windowing back end's own view of an open dialog: the window, one widget per
// control of the dialog's table, and the state that makes GTK's signals arrive at the dialog's
// logic as the Win32 dialog manager would deliver them. Only the posix_dialog_*.cpp files
// include this header.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "ui/dialog_platform.h"

namespace rukht::gtk_dialogs {

// A drop-down or list entry as the logic gave it: its code page 932 text and its value.
struct Entry {
    std::string text;
    int32_t value;
};

struct Window;

struct Control {
    Window *window = nullptr;
    const ui::ControlRow *layout = nullptr;
    GtkWidget *widget = nullptr;            // what the user acts on and what takes the focus
    GtkWidget *outer = nullptr;             // what stands in the dialog (a scrolled window around views)
    std::vector<Entry> entries;             // drop-down lists and item lists
    GtkListStore *store = nullptr;          // item lists: the entries as shown
    int limit = 0;                          // edits: at most this many characters; 0 for none
    int low = 0, high = 100, position = 0;  // progress bars
};

struct Window {
    const ui::DialogTable *layout = nullptr;
    ui::DialogLogic *logic = nullptr;
    GtkWidget *window = nullptr;
    GtkWidget *fixed = nullptr;
    std::map<int, Control> controls;
    double unitX = 1.5, unitY = 1.5;  // pixels per dialog unit, from the dialog font
    int quiet = 0;                    // > 0 while the logic itself changes a control
    bool movingFocus = false;         // the logic moves the focus: nothing to ask it
    bool askingFocus = false;         // FocusLeaving runs
    bool pressRefused = false;        // the focus was refused: the press that moved it is void
    bool ended = false;
    int endValue = -1;
};

inline ui::DialogHandle HandleOf(Window *window) { return reinterpret_cast<ui::DialogHandle>(window); }
inline Window *WindowOf(ui::DialogHandle handle) { return reinterpret_cast<Window *>(handle); }

// Texts: the logic speaks code page 932, GTK UTF-8.
std::string ToUtf8(const char *cp932);
std::string ToCp932(const char *utf8);
// Copies a code page 932 text into out, cut at a whole character to capacity - 1 bytes.
void CopyOut(const std::string &cp932, char *out, int capacity);

// The dialogs open now, the innermost last.
std::vector<Window *> &OpenWindows();
// The window a new dialog or box belongs to: the innermost open dialog, else the active window.
GtkWindow *OwnerWindow();

// Builds every control of the window's table into window.fixed and connects its signals.
void BuildControls(Window &window);
// Connects the window's own signals: keys, the close box, the focus moving.
void ConnectWindowSignals(Window &window);
// The control id of a widget or of the control that contains it; kNoControlId for none.
int ControlIdOf(const Window &window, GtkWidget *widget);
// Pixels per dialog unit for the dialog's font, as the Win32 dialog manager computes them.
void MeasureDialogUnits(Window &window);
// The CSS of the dialogs (their font and control sizes), installed once.
void InstallDialogStyle();
// The Pango description of the dialog font, with fallbacks for machines without it.
std::string DialogFontFamilies(const char *cp932Face);

// The four images of the dialogs ("BEEICON", "UPARW", "DNARW", "OUTARW") at `size` pixels;
// null for a name we do not draw. The caller owns the reference.
GdkPixbuf *DrawIcon(const char *name, int size);

// A modal box titled `title`, owned by `parent` (may be null).
int RunMessageBox(GtkWindow *parent, const char *cp932Text, const char *cp932Title, MessageButtons buttons);
bool RunFileChooser(GtkWindow *parent, const ui::FileChooserRequest &request, char *out, int capacity);
bool RunFolderChooser(GtkWindow *parent, const ui::FolderChooserRequest &request, char *out, int capacity);

// The box or chooser running now (null for none), for the automation hooks of the tests.
GtkWidget *&RunningModalBox();

}  // namespace rukht::gtk_dialogs
