// SPDX-License-Identifier: GPL-3.0-or-later
// Decoded pictures as cairo surfaces: the row order, the byte order of the
// colours, premultiplied alpha and grey pictures.
#include "skerrow/picturesurface.h"

#include "core/picture/pictureimage.h"
#include "support/picturefixtures.h"

#include <gtest/gtest.h>

namespace {

// The pixel at (x, y), top row 0, as 0xAARRGGBB.
std::uint32_t Pixel(cairo_surface_t* surface, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
}

struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    const char* type;
    std::vector<std::vector<std::uint32_t>> pixels; // top row first
};

TEST(PictureSurfaceTest, PixelsLandWhereTheFileHasThem) {
    const Case cases[] = {
        {"24-bit BMP, 3 x 2 (rows padded)",
         MakeBmp24(3, {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{1, 2, 3}, {10, 20, 30}, {255, 255, 255}}}),
         "BMP",
         {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFF010203, 0xFF0A141E, 0xFFFFFFFF}}},
        {"RGBA PNG: opaque, half and fully transparent",
         MakePng(3, 1, 8, 6, {{200, 100, 50, 255, 200, 100, 50, 128, 200, 100, 50, 0}}),
         "PNG",
         {{0xFFC86432, 0x80643219, 0x00000000}}},
        {"grey PNG, 2 x 2",
         MakePng(2, 2, 8, 0, {{0, 255}, {128, 7}}),
         "PNG",
         {{0xFF000000, 0xFFFFFFFF}, {0xFF808080, 0xFF070707}}},
    };
    for (const Case& c : cases) {
        CPictureImage picture;
        ASSERT_TRUE(picture.LoadFromMemory(c.file, c.type, "fixture"))
            << c.what << ": " << picture.ErrorText();
        cairo_surface_t* surface = MakePictureSurface(picture);
        ASSERT_NE(surface, nullptr) << c.what;
        EXPECT_EQ(cairo_image_surface_get_width(surface), static_cast<int>(c.pixels[0].size())) << c.what;
        EXPECT_EQ(cairo_image_surface_get_height(surface), static_cast<int>(c.pixels.size())) << c.what;
        for (std::size_t y = 0; y < c.pixels.size(); ++y) {
            for (std::size_t x = 0; x < c.pixels[y].size(); ++x) {
                EXPECT_EQ(Pixel(surface, static_cast<int>(x), static_cast<int>(y)), c.pixels[y][x])
                    << c.what << " at " << x << "," << y;
            }
        }
        cairo_surface_destroy(surface);
    }
    EXPECT_EQ(MakePictureSurface(CPictureImage()), nullptr);
}

// Drawn at a given size, and at its own width for a width of 0: the welcome
// picture is drawn 296 pixels high at its own width.
TEST(PictureSurfaceTest, DrawScalesToTheRequestedSize) {
    CPictureImage picture;
    ASSERT_TRUE(picture.LoadFromMemory(MakeBmp24(2, {{{255, 0, 0}, {0, 0, 255}}, {{255, 0, 0}, {0, 0, 255}}}),
                                       "BMP", "fixture"));
    cairo_surface_t* source = MakePictureSurface(picture);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 30);
    cairo_t* cr = cairo_create(target);
    DrawPicture(cr, source, 1, 2, 0, 20);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    EXPECT_EQ(Pixel(target, 0, 10), 0u) << "left of the picture";
    // Inside the picture (its edges are smoothed into what lies around).
    EXPECT_EQ(Pixel(target, 1, 8), 0xFFFF0000u);
    EXPECT_EQ(Pixel(target, 2, 15), 0xFF0000FFu);
    EXPECT_EQ(Pixel(target, 1, 22), 0u) << "below the picture";
    EXPECT_EQ(Pixel(target, 3, 10), 0u) << "right of its own width";
    cairo_surface_destroy(target);
    cairo_surface_destroy(source);
}

} // namespace
