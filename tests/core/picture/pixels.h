// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/picture/pictureimage.h"
#include "support/picturefixtures.h"

#include <array>
#include <span>

// The colour of pixel (x, y), y counted from the top, read straight from the
// bottom-up rows (through the colour table for 8-bit pictures).
inline Rgb ColorAt(const CPictureImage& picture, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* row = picture.Pixels().data() + (picture.Height() - 1 - y) * picture.Stride();
    if (picture.BitsPerPixel() == 8) {
        const PictureColor& c = picture.ColorTable()[row[x]];
        return {c.red, c.green, c.blue};
    }
    const std::uint8_t* p = row + x * (picture.BitsPerPixel() / 8);
    return {p[2], p[1], p[0]};
}

// The four bytes of a 32-bit pixel: blue, green, red, alpha.
inline std::array<std::uint8_t, 4> BgraAt(const CPictureImage& picture, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = picture.Pixels().data() + (picture.Height() - 1 - y) * picture.Stride() + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline std::span<const std::uint8_t> Bytes(const std::vector<std::uint8_t>& v) {
    return v;
}
