// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtk/gtk.h>

struct UpdateOffer;

// The update-available dialog: the author's information about the newer
// version in a read-only box, a link that opens the download address in the
// user's browser, and OK. Modal; returns when it is closed.
void ShowUpdateAvailable(GtkWindow* parent, const UpdateOffer& offer);

// Whether a link of the update document may be handed to the browser: web
// addresses only, never a local file or another program's scheme.
bool IsWebLink(const char* uri);
