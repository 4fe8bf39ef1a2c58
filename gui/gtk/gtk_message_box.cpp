// A GTK message box: the text, OK (or OK and キャンセル), owned by the window the user works in.
#include "gui/gtk/gtk_window.h"

namespace rukht::gtk_dialogs {

int RunMessageBox(GtkWindow *parent, const char *cp932Text, const char *cp932Title, MessageButtons buttons) {
    const bool withCancel = buttons == MessageButtons::OkCancel;
    GtkWidget *box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL,
                                            withCancel ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE,
                                            "%s", ToUtf8(cp932Text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), ToUtf8(cp932Title).c_str());
    gtk_window_set_position(GTK_WINDOW(box), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_dialog_add_button(GTK_DIALOG(box), "OK", GTK_RESPONSE_OK);
    if (withCancel) gtk_dialog_add_button(GTK_DIALOG(box), ToUtf8("キャンセル").c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    GtkWidget *previous = RunningModalBox();
    RunningModalBox() = box;
    const int response = gtk_dialog_run(GTK_DIALOG(box));
    RunningModalBox() = previous;
    gtk_widget_destroy(box);
    // A box with OK alone answers OK however it is closed; Escape or the close box cancel one
    // that has キャンセル.
    return !withCancel || response == GTK_RESPONSE_OK ? kMessageOk : kMessageCancel;
}

}  // namespace rukht::gtk_dialogs
