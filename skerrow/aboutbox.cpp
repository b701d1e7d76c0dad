// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/aboutbox.h"

#include "core/frontend/uitext.h"
#include "core/image/imagefile.h"
#include "core/wizard/stubmessages.h"
#include "core/wizard/stubpages.h"
#include "skerrow/picturesurface.h"

namespace {

// The about picture's frame and the inset of the picture inside it.
constexpr int kFrameWidth = 204;
constexpr int kFrameHeight = 123;
// The 1-pixel border lies in the outermost pixel, so a 2-pixel inset leaves one pixel of space
// between border and picture; at the requested 204 by 123 the picture gets 200 by 119.
constexpr int kInset = 2;

gboolean DrawFrame(GtkWidget* widget, cairo_t* cr, gpointer data) {
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    cairo_set_source_rgb(cr, 0.63, 0.63, 0.63);
    cairo_set_line_width(cr, 1);
    // The half-pixel offset puts the 1-pixel line on pixel centres, so it is drawn sharp, and
    // width - 1 keeps the right and bottom edges inside the area.
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    DrawPicture(cr, static_cast<cairo_surface_t*>(data), kInset, kInset, width - 2 * kInset,
                height - 2 * kInset);
    // TRUE ends the draw signal here, so no later handler paints over the frame.
    return TRUE;
}

GtkWidget* Label(const std::string& text, bool bold) {
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    // Wrapping with a width of at most 40 characters keeps a long text from widening the dialog,
    // which cannot be resized.
    gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
    if (bold) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
        gtk_label_set_attributes(GTK_LABEL(label), attributes);
        // The label keeps its own reference to the list, so dropping this one does not free it.
        pango_attr_list_unref(attributes);
    }
    return label;
}

} // namespace

void ShowAboutBox(GtkWindow* parent, const CImageFile& image) {
    const StubAboutTexts texts = AboutTexts(image);
    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), texts.title.c_str());
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
    gtk_container_set_border_width(GTK_CONTAINER(row), 14);
    // This function owns the surface and destroys it at the end, after the dialog, because the
    // draw handler uses it as long as the frame can be drawn.
    cairo_surface_t* picture = MakePictureSurface(image.Settings().AboutBoxPicture);
    GtkWidget* frame = gtk_drawing_area_new();
    gtk_widget_set_size_request(frame, kFrameWidth, kFrameHeight);
    gtk_widget_set_valign(frame, GTK_ALIGN_START);
    g_signal_connect(frame, "draw", G_CALLBACK(DrawFrame), picture);
    gtk_box_pack_start(GTK_BOX(row), frame, FALSE, FALSE, 0);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_box_pack_start(GTK_BOX(column), Label(texts.product, true), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), Label(texts.releaseDate, false), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), Label(texts.text, false), FALSE, FALSE, 6);
    // Without a link text no link button is added at all, even if a URL is set.
    if (!texts.websiteText.empty()) {
        GtkWidget* link = gtk_link_button_new_with_label(texts.websiteUrl.c_str(), texts.websiteText.c_str());
        gtk_widget_set_halign(link, GTK_ALIGN_START);
        // The name is what the selector #website matches. The rule goes to the button and to its
        // child label, because the label colours its text from its own style context. Both
        // contexts keep the provider, so the local reference is dropped afterwards.
        gtk_widget_set_name(link, "website");
        // Links are blue, whatever the theme says.
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "#website, #website * { color: #0000ff; }", -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(link), GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(link));
        if (child) {
            gtk_style_context_add_provider(gtk_widget_get_style_context(child), GTK_STYLE_PROVIDER(css),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        }
        g_object_unref(css);
        gtk_box_pack_start(GTK_BOX(column), link, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(row), column, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);

    GtkWidget* ok =
        gtk_dialog_add_button(GTK_DIALOG(dialog), UiTextNumber(kLabelOk).c_str(), GTK_RESPONSE_OK);
    gtk_widget_set_margin_end(ok, 8);
    gtk_widget_set_margin_bottom(ok, 8);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(ok);
    // Blocks in a nested main loop until a response arrives, from OK or from closing the window;
    // the response is not used, since every ending only closes the box.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    if (picture) {
        cairo_surface_destroy(picture);
    }
}
