// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/wizardpages.h"

#include "skerrow/picturesurface.h"

#include <algorithm>

namespace {

// Pictures wider than this lie behind the text instead of beside it.
constexpr int kWidePicture = 200;
// Icons are requested at this size with FORCE_SIZE. DrawBand reserves the same width, plus an
// 8-pixel gap, to the left of the icon.
constexpr int kIconSize = 32;

// The font is a copy of the widget's own font, changed only where asked. points <= 0 keeps its
// size; for example, 12 gives 12 * PANGO_SCALE = 12288 Pango units. A positive width wraps words
// at width pixels. A width of 0 sets end ellipsizing, which Pango applies only once a width is
// set; until then the text stays a single uncut line.
PangoLayout* Layout(GtkWidget* widget, const std::string& text, bool bold, double points, int width) {
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, text.c_str());
    PangoFontDescription* font =
        pango_font_description_copy(pango_context_get_font_description(gtk_widget_get_pango_context(widget)));
    if (bold) {
        pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    }
    if (points > 0) {
        pango_font_description_set_size(font, static_cast<int>(points * PANGO_SCALE));
    }
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    if (width > 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    return layout;
}

// Draws `text` into the rectangle (x, y)-(right, bottom), cut off at its edges;
// returns the height the text takes.
int DrawText(cairo_t* cr, GtkWidget* widget, const std::string& text, bool bold, double points, int x, int y,
             int right, int bottom, bool wrap) {
    // An empty or inverted rectangle draws nothing and reports a height of 0.
    if (right <= x || bottom <= y) {
        return 0;
    }
    // A non-wrapping layout gets the rectangle's width as well, so its end-ellipsis cuts it at the
    // right edge instead of the clip doing so.
    PangoLayout* layout = Layout(widget, text, bold, points, wrap ? right - x : 0);
    if (!wrap) {
        pango_layout_set_width(layout, (right - x) * PANGO_SCALE);
    }
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    cairo_save(cr);
    // The clip is saved and restored, so text taller than the rectangle is cut at the bottom
    // without limiting later drawing.
    cairo_rectangle(cr, x, y, right - x, bottom - y);
    cairo_clip(cr);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
    return height;
}

// Two lines from `from` to `to`, dark above light: the etched separator.
void DrawEtchedLine(cairo_t* cr, int y, int from, int to) {
    // The half-pixel offsets put each 1-pixel line exactly on one pixel row. So the separator
    // covers rows y and y + 1.
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0.63, 0.63, 0.63);
    cairo_move_to(cr, from, y + 0.5);
    cairo_line_to(cr, to, y + 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, from, y + 1.5);
    cairo_line_to(cr, to, y + 1.5);
    cairo_stroke(cr);
}

// Owned by the draw handler's closure; FreeWelcome releases the picture together with the texts.
struct WelcomeData {
    StubPageTexts texts;
    cairo_surface_t* picture;
};

gboolean DrawWelcome(GtkWidget* widget, cairo_t* cr, gpointer data) {
    // The whole area is painted white first, so the picture and text sit on a white page.
    const auto* page = static_cast<const WelcomeData*>(data);
    const int width = gtk_widget_get_allocated_width(widget);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    int x = 0;
    if (page->picture) {
        DrawPicture(cr, page->picture, 0, 0, 0, kPageHeight);
        const int own = cairo_image_surface_get_width(page->picture);
        // A narrow picture, e.g. 164 pixels wide, puts the text at 164 + 17 = 181. A picture wider
        // than 200 still starts the text at 200 + 17 = 217, so the text lies over the rest of the
        // picture.
        x = own <= kWidePicture ? own + kTextMargin : kWidePicture + kTextMargin;
    } else {
        x = kTextMargin;
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    // A heading longer than its two lines pushes the text down rather than
    // being cut off.
    const int heading = DrawText(cr, widget, page->texts.heading1, true, 12, x, 15, width - kTextMargin,
                                 kPageHeight / 2, true);
    // The body text starts at 90 at the earliest. A 40-pixel heading gives max(90, 71) = 90, while
    // an 80-pixel heading gives max(90, 111) = 111.
    const int top = std::max(90, 15 + heading + 16);
    DrawText(cr, widget, page->texts.text, false, 0, x, top, width - kTextMargin, kPageHeight - 8, true);
    return TRUE;
}

// This is called when the handler is disconnected, which happens at the latest when the drawing
// area is finalized. That is where the page's ownership of the picture ends.
void FreeWelcome(gpointer data, GClosure*) {
    auto* page = static_cast<WelcomeData*>(data);
    if (page->picture) {
        cairo_surface_destroy(page->picture);
    }
    delete page;
}

// A symbolic icon of the theme, drawn in the blue of the built-in pictures.
GdkPixbuf* LoadPageIcon(const std::string& name) {
    // A name the theme does not know gives null, and DrawBand then draws no icon. The returned
    // pixbuf is the caller's to unref.
    GtkIconInfo* info = gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), name.c_str(), kIconSize,
                                                   GTK_ICON_LOOKUP_FORCE_SIZE);
    if (!info) {
        return nullptr;
    }
    const GdkRGBA blue{0.18, 0.44, 0.82, 1.0};
    // A failed load also gives null, because no error is requested.
    GdkPixbuf* icon = gtk_icon_info_load_symbolic(info, &blue, nullptr, nullptr, nullptr, nullptr, nullptr);
    g_object_unref(info);
    return icon;
}

// An empty icon name means the band has no icon; MakeFramedPage stores a null icon name this way.
struct BandData {
    StubPageTexts texts;
    std::string icon;
};

gboolean DrawBand(GtkWidget* widget, cairo_t* cr, gpointer data) {
    const auto* band = static_cast<const BandData*>(data);
    const int width = gtk_widget_get_allocated_width(widget);
    int right = width - kTextMargin;
    // The icon is loaded on every draw and released at the end of it. It also narrows the
    // headings' right edge by 32 + 8 pixels.
    GdkPixbuf* icon = band->icon.empty() ? nullptr : LoadPageIcon(band->icon);
    if (icon) {
        right -= kIconSize + 8;
    }
    // The headings' own heights: a larger font makes the band taller rather
    // than cutting them off.
    int h1 = 0, h2 = 0, unused = 0;
    // Width 0 measures each heading as a single uncut line, so h1 and h2 are the heights the
    // current font needs.
    PangoLayout* first = Layout(widget, band->texts.heading1, true, 0, 0);
    pango_layout_get_pixel_size(first, &unused, &h1);
    g_object_unref(first);
    PangoLayout* second = Layout(widget, band->texts.heading2, false, 0, 0);
    pango_layout_get_pixel_size(second, &unused, &h2);
    g_object_unref(second);
    // The second heading starts at 30 or just under the first. For example, h1 = 17 gives max(30,
    // 29) = 30, and h1 = 25 gives 37.
    const int secondTop = std::max(30, 10 + h1 + 2);
    // The band is at least kBandHeight tall. For example, 30 + 15 + 8 = 53 still gives 55, while a
    // larger font grows it.
    const int height = std::max(kBandHeight, secondTop + h2 + 8);
    // The two extra pixels are the etched line's rows at height and height + 1. A band drawn
    // taller than its allocation asks for more room, and the request takes effect on a later
    // layout.
    if (gtk_widget_get_allocated_height(widget) < height + 2) {
        gtk_widget_set_size_request(widget, -1, height + 2);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    DrawEtchedLine(cr, height, 0, width);
    if (icon) {
        gdk_cairo_set_source_pixbuf(cr, icon, width - kTextMargin - kIconSize, (height - kIconSize) / 2);
        cairo_paint(cr);
        g_object_unref(icon);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Each heading is clipped to exactly its measured height and ellipsized at `right`, which lies
    // before the icon.
    DrawText(cr, widget, band->texts.heading1, true, 0, 10, 10, right, 10 + h1, false);
    DrawText(cr, widget, band->texts.heading2, false, 0, 20, secondTop, right, secondTop + h2, false);
    return TRUE;
}

void FreeBand(gpointer data, GClosure*) {
    delete static_cast<BandData*>(data);
}

struct StripData {
    std::string name;
    bool shows = false;
};

// line is half the allocated height, e.g. 10 for the 20-pixel strip.
gboolean DrawStrip(GtkWidget* widget, cairo_t* cr, gpointer data) {
    const auto* strip = static_cast<const StripData*>(data);
    const int width = gtk_widget_get_allocated_width(widget);
    const int line = gtk_widget_get_allocated_height(widget) / 2;
    // Without a name to show, the strip is only the etched line across the full width.
    if (!strip->shows || strip->name.empty()) {
        DrawEtchedLine(cr, line, 0, width);
        return TRUE;
    }
    // The name sits on the line, which it interrupts, embossed: light first,
    // then grey one pixel up and to the left.
    PangoLayout* layout = Layout(widget, "  " + strip->name + " ", false, 0, 0);
    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    DrawEtchedLine(cr, line, textWidth + 2, width);
    // The text's middle is set one pixel below the line, so the name straddles the separator's two
    // rows.
    const int y = line + 1 - textHeight / 2;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 1, y + 1);
    pango_cairo_show_layout(cr, layout);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_move_to(cr, 0, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return TRUE;
}

// Frees the state that the draw handler and the object's "strip" data share. g_object_set_data
// only points at it and does not own it.
void FreeStrip(gpointer data, GClosure*) {
    delete static_cast<StripData*>(data);
}

} // namespace

// The WelcomeData takes `picture` and the copied texts, and lives as long as the draw handler.
GtkWidget* MakeWelcomePage(const StubPageTexts& texts, cairo_surface_t* picture) {
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, -1, kPageHeight);
    g_signal_connect_data(area, "draw", G_CALLBACK(DrawWelcome), new WelcomeData{texts, picture}, FreeWelcome,
                          GConnectFlags(0));
    return area;
}

GtkWidget* MakeFramedPage(const StubPageTexts& texts, const char* iconName, GtkWidget* content) {
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* band = gtk_drawing_area_new();
    // The two extra pixels leave room for the etched line under the band before DrawBand measures
    // anything.
    gtk_widget_set_size_request(band, -1, kBandHeight + 2);
    // A null icon name is stored as an empty string, which DrawBand reads as "no icon".
    g_signal_connect_data(band, "draw", G_CALLBACK(DrawBand), new BandData{texts, iconName ? iconName : ""},
                          FreeBand, GConnectFlags(0));
    gtk_box_pack_start(GTK_BOX(page), band, FALSE, FALSE, 0);
    gtk_widget_set_margin_start(content, 24);
    gtk_widget_set_margin_end(content, 24);
    gtk_widget_set_margin_top(content, 10);
    gtk_widget_set_margin_bottom(content, 8);
    gtk_box_pack_start(GTK_BOX(page), content, TRUE, TRUE, 0);
    return page;
}

GtkWidget* MakePageText(const std::string& text) {
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    // Few characters as its natural width: the label takes the page's width
    // and wraps there, instead of widening the window.
    gtk_label_set_max_width_chars(GTK_LABEL(label), 30);
    gtk_widget_set_halign(label, GTK_ALIGN_FILL);
    return label;
}

// The strip starts without the name; SetStripShowsName switches it.
GtkWidget* MakeStrip(const std::string& productName) {
    GtkWidget* strip = gtk_drawing_area_new();
    gtk_widget_set_size_request(strip, -1, kStripHeight);
    // The same object is reached from the draw handler and, through the "strip" key, from
    // SetStripShowsName. FreeStrip alone deletes it.
    auto* data = new StripData{productName, false};
    g_object_set_data(G_OBJECT(strip), "strip", data);
    g_signal_connect_data(strip, "draw", G_CALLBACK(DrawStrip), data, FreeStrip, GConnectFlags(0));
    return strip;
}

// The widget must come from MakeStrip, otherwise the "strip" data is missing. The redraw is queued
// so the change shows at once.
void SetStripShowsName(GtkWidget* strip, bool shows) {
    static_cast<StripData*>(g_object_get_data(G_OBJECT(strip), "strip"))->shows = shows;
    gtk_widget_queue_draw(strip);
}

// Only the values 1 to 5 have their own icon. Any other value, 0 included, gets the hard-disk
// icon.
const char* DriveIconName(std::uint32_t icon) {
    switch (icon) {
    case 1:
        return "folder-remote-symbolic";
    case 2:
        return "drive-optical-symbolic";
    case 3:
        return "media-flash-symbolic";
    case 4:
        return "media-floppy-symbolic";
    case 5:
        return "drive-removable-media-symbolic";
    default:
        return "drive-harddisk-symbolic";
    }
}
