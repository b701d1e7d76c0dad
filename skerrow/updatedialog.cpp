// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/updatedialog.h"

#include "core/frontend/uitext.h"
#include "core/wizard/stubmessages.h"
#include "core/wizard/updateinfo.h"

#include <strings.h>

namespace {

// The information box's size before it scrolls.
constexpr int kInfoWidth = 380;
// The box keeps this size and scrolls vertically beyond it. Horizontal scrolling is off, so the
// word-wrapped text never widens the dialog.
constexpr int kInfoHeight = 140;

// Returning FALSE lets GTK's own handler open the address; returning TRUE stops it. So a click
// opens only an http or https address.
gboolean OnActivateLink(GtkLinkButton* button, gpointer) {
    // TRUE stops the default handler, which would open the address.
    return IsWebLink(gtk_link_button_get_uri(button)) ? FALSE : TRUE;
}

// The provider is added to the button and to its child label, because the label's own style
// context colours its text. The style contexts keep their references, so the local one is dropped
// at the end.
void PaintBlue(GtkWidget* widget) {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "#download, #download * { color: #0000ff; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget))) {
        gtk_style_context_add_provider(gtk_widget_get_style_context(child), GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    g_object_unref(css);
}

} // namespace

bool IsWebLink(const char* uri) {
    return uri && (strncasecmp(uri, "http://", 7) == 0 || strncasecmp(uri, "https://", 8) == 0);
}

// When the offer has no title, the dialog's caption falls back to the UI text for "update
// available".
void ShowUpdateAvailable(GtkWindow* parent, const UpdateOffer& offer) {
    GtkWidget* dialog = gtk_dialog_new();
    const std::string caption = offer.title.empty() ? UiTextNumber(kLabelUpdateAvailable) : offer.title;
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    gtk_widget_set_name(dialog, "update-available");

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_container_set_border_width(GTK_CONTAINER(column), 12);

    GtkWidget* frame = gtk_frame_new(UiTextNumber(kLabelInformation).c_str());
    GtkWidget* view = gtk_text_view_new();
    gtk_widget_set_name(view, "information");
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 6);
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view), 6);
    gtk_text_view_set_top_margin(GTK_TEXT_VIEW(view), 4);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), offer.information.c_str(), -1);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(scroll, kInfoWidth, kInfoHeight);
    gtk_container_add(GTK_CONTAINER(scroll), view);
    gtk_container_set_border_width(GTK_CONTAINER(scroll), 6);
    gtk_container_add(GTK_CONTAINER(frame), scroll);
    gtk_box_pack_start(GTK_BOX(column), frame, TRUE, TRUE, 0);

    // An empty link text falls back to the UI text for "download". A link whose address is not a
    // web link stays insensitive, so it cannot be clicked at all.
    const std::string linkText = offer.linkText.empty() ? UiTextNumber(kLabelDownload) : offer.linkText;
    GtkWidget* link = gtk_link_button_new_with_label(offer.linkAddress.c_str(), linkText.c_str());
    gtk_widget_set_name(link, "download");
    gtk_widget_set_halign(link, GTK_ALIGN_START);
    gtk_widget_set_sensitive(link, IsWebLink(offer.linkAddress.c_str()));
    // This handler is kept even though the button is insensitive for non-web addresses, so the
    // address is checked again on activation.
    g_signal_connect(link, "activate-link", G_CALLBACK(OnActivateLink), nullptr);
    PaintBlue(link);
    gtk_box_pack_start(GTK_BOX(column), link, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), column, TRUE, TRUE, 0);

    GtkWidget* ok =
        gtk_dialog_add_button(GTK_DIALOG(dialog), UiTextNumber(kLabelOk).c_str(), GTK_RESPONSE_OK);
    gtk_widget_set_margin_end(ok, 8);
    gtk_widget_set_margin_bottom(ok, 8);
    // OK is the default response, so Enter closes the dialog, and it also takes the focus once
    // everything is shown.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(ok);
    // gtk_dialog_run blocks in its own main loop until the dialog gets any response, including
    // closing it. The dialog is destroyed here because nothing else holds it.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}
