// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/wizard/stubpages.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <string>

// The measures of the wizard's layout.
inline constexpr int kWizardWidth = 497;
inline constexpr int kPageHeight = 296; // the page area above the buttons; the welcome picture's height
inline constexpr int kBandHeight = 55;  // the white band of a framed page
inline constexpr int kStripHeight = 20; // the strip above the buttons that shows the product name
inline constexpr int kButtonArea = 49;  // the button area at the bottom, its separator included
inline constexpr int kTextMargin = 17;  // right margin of texts; gap after the welcome picture

// The welcome page: the picture at the left, drawn `kPageHeight` high at its own
// width, and the heading and text beside it (over it, for a picture wider than
// 200 pixels). The page keeps `picture` (it may be null) and destroys it.
GtkWidget* MakeWelcomePage(const StubPageTexts& texts, cairo_surface_t* picture);

// A framed page: the white band with its two headings (and an icon at its
// right), then `content` with the page's margins.
GtkWidget* MakeFramedPage(const StubPageTexts& texts, const char* iconName, GtkWidget* content);

// A text label that wraps at the page's width.
GtkWidget* MakePageText(const std::string& text);

// The strip above the buttons: an etched line, with the product name on it
// while a framed page is shown.
GtkWidget* MakeStrip(const std::string& productName);
void SetStripShowsName(GtkWidget* strip, bool shows);

// The themed icon name of a drive type icon number (DRIVETYPEICON).
const char* DriveIconName(std::uint32_t icon);
