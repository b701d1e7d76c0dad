// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/windowplacement.h"

#include <string>

// A window's placement in the settings store: HorizPos, VertPos, HorizSize and
// VertSize under `key` (each 0, "not stored", when missing).
WindowPlacement LoadPlacement(const std::string& key);
// Writes the position and/or the size as asked; nothing for an empty placement
// (a minimised window has none).
void SavePlacement(const std::string& key, const WindowPlacement& placement, bool position, bool size);
