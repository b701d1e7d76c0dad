// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Where a window was and how large it was, as stored in the settings. Zero
// means "not stored": a window is only moved when both position values are
// non-zero, and only resized when both size values are.
struct WindowPlacement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool HasPosition() const { return x != 0 && y != 0; }
    bool HasSize() const { return width != 0 && height != 0; }
    bool operator==(const WindowPlacement&) const = default;
};
