// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/picture/pictureimage.h"
#include "support/picturefixtures.h"

#include <array>
#include <gtest/gtest.h>
#include <random>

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

// Loads `rounds` damaged copies of a good file (bytes overwritten, cut off, or
// runs of 0xFF) and checks that each load either fails with a text and an
// empty picture or yields a consistent picture. Run under the sanitizers, this
// also shows any read outside the bytes.
inline void ExpectDamageHandled(const std::vector<std::uint8_t>& good, const char* type, int rounds) {
    std::mt19937 random(12345);
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::uint8_t> bytes = good;
        auto at = [&] { return std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random); };
        switch (round % 3) {
        case 0:
            for (int i = 0; i < 1 + round % 4; ++i) {
                bytes[at()] = static_cast<std::uint8_t>(random());
            }
            break;
        case 1:
            bytes.resize(at());
            break;
        default: {
            std::size_t from = at();
            for (std::size_t i = from; i < bytes.size() && i < from + 4; ++i) {
                bytes[i] = 0xFF;
            }
            break;
        }
        }
        CPictureImage picture;
        if (picture.LoadFromMemory(bytes, type, "damaged")) {
            ASSERT_GT(picture.Width(), 0u) << round;
            ASSERT_EQ(picture.Pixels().size(), picture.Stride() * picture.Height()) << round;
            ASSERT_GE(picture.Stride() * 8, std::size_t{picture.Width()} * picture.BitsPerPixel()) << round;
            ASSERT_EQ(picture.ColorTable().size(), picture.BitsPerPixel() == 8 ? 256u : 0u) << round;
        } else {
            ASSERT_FALSE(picture.ErrorText().empty()) << round;
            ASSERT_TRUE(picture.IsEmpty()) << round;
        }
    }
}
