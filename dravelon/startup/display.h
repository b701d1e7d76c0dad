// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Whether the program can open windows here: empty when a display is named
// (X11's DISPLAY, a Wayland socket, or a Qt platform chosen by the user),
// otherwise the message that says there is none.
std::string MissingDisplayMessage();

// From here on a display that cannot be reached when the window system is
// started ends the program with a clear message on standard error and exit
// code 1, instead of the abort the toolkit would make of it.
void ReportUnreachableDisplay();
// Once the window system is up, the toolkit's own handling applies again.
void DisplayReached();
