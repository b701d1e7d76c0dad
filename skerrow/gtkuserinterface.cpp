// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/gtkuserinterface.h"

#include "core/frontend/uitext.h"
#include "core/wizard/stubmessages.h"
#include "core/wizard/stubpages.h"

namespace {

// MessageIcon::None, and any value outside the enum, falls through to GTK_MESSAGE_OTHER, which
// gives the dialog no icon.
GtkMessageType TypeOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return GTK_MESSAGE_INFO;
    case MessageIcon::Warning:
        return GTK_MESSAGE_WARNING;
    case MessageIcon::Error:
        return GTK_MESSAGE_ERROR;
    case MessageIcon::None:
        break;
    }
    return GTK_MESSAGE_OTHER;
}

// Marks the label's access key with an underscore, the mnemonic marker GTK buttons read.
std::string Mnemonic(int number) {
    return AccessKeyLabel(UiTextNumber(number), '_');
}

// Blocks in the dialog's own loop until it answers, then destroys it, so callers must not touch
// `dialog` afterwards. Closing the window yields a negative response such as
// GTK_RESPONSE_DELETE_EVENT.
int RunDialog(GtkWidget* dialog, const std::string& title) {
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response;
}

} // namespace

void GtkUserInterface::ShowMessage(const std::string& text, MessageIcon icon) {
    // The text goes through "%s" so that a '%' in it is shown as written and not read as a format
    // directive.
    GtkWidget* dialog = gtk_message_dialog_new(m_parent, GTK_DIALOG_MODAL, TypeOf(icon), GTK_BUTTONS_NONE,
                                               "%s", DisplayText(text).c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), UiTextNumber(kLabelOk).c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    RunDialog(dialog, m_title);
}

bool GtkUserInterface::AskYesNo(const std::string& question) {
    GtkWidget* dialog = gtk_message_dialog_new(m_parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "%s", DisplayText(question).c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), Mnemonic(kLabelYes).c_str(), GTK_RESPONSE_YES);
    GtkWidget* no = gtk_dialog_add_button(GTK_DIALOG(dialog), Mnemonic(kLabelNo).c_str(), GTK_RESPONSE_NO);
    // Answering No by default and focusing No means Return picks No; Escape or closing the window
    // returns a response other than GTK_RESPONSE_YES, so false.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
    gtk_widget_grab_focus(no);
    return RunDialog(dialog, m_title) == GTK_RESPONSE_YES;
}
