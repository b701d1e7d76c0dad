// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The settings the dialog base and its controls follow, copied by the program
// after every load of the settings and every accepted settings dialog. Open
// dialogs see a change at their next event.
namespace UiOptions {

// Milliseconds before a tooltip shows.
std::uint32_t TooltipDelay();
void SetTooltipDelay(std::uint32_t milliseconds);

// Whether windows fade while they are dragged. Stays off where the window
// system cannot make a window translucent.
bool FadeWhileDragging();
void SetFadeWhileDragging(bool on);
// Whether the window system can change a window's translucency; when it
// cannot, the fade stays off for the whole program.
void SetTranslucencySupported(bool supported);

// Grid lines in list controls.
bool GridLines();
void SetGridLines(bool on);

} // namespace UiOptions
