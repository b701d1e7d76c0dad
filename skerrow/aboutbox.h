// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtk/gtk.h>

class CImageFile;

// The about box: the about picture in its frame, the product's name and
// version, the release date, the rights notice and the web site link, from the
// wizard settings. Modal over `parent` until OK is pressed.
void ShowAboutBox(GtkWindow* parent, const CImageFile& image);
