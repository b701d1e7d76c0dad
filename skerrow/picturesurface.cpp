// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/picturesurface.h"

#include "core/picture/pictureimage.h"

#include <cstring>

// Converts pictures of 32, 24 or 8 bits per pixel; any other depth, or 8 bits without a colour
// table, leaves every pixel opaque black.
cairo_surface_t* MakePictureSurface(const CPictureImage& picture) {
    if (picture.IsEmpty()) {
        return nullptr;
    }
    const int width = static_cast<int>(picture.Width());
    const int height = static_cast<int>(picture.Height());
    // A failed create still returns an error surface that must be destroyed, hence the destroy
    // before returning null.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Flushing before writing straight into the pixel memory, and marking it dirty afterwards,
    // keeps cairo's view of the data in step.
    cairo_surface_flush(surface);
    unsigned char* out = cairo_image_surface_get_data(surface);
    const int outStride = cairo_image_surface_get_stride(surface);
    const auto pixels = picture.Pixels();
    const auto colors = picture.ColorTable();
    const std::uint32_t bits = picture.BitsPerPixel();
    for (int row = 0; row < height; ++row) {
        // The picture keeps its bottom row first.
        const std::uint8_t* in =
            pixels.data() + static_cast<std::size_t>(height - 1 - row) * picture.Stride();
        // Cairo's stride may differ from the picture's, so each side's row is addressed with its
        // own stride.
        auto* target = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(row) * outStride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t b = 0, g = 0, r = 0, a = 255;
            if (bits == 32) {
                // Already premultiplied, as cairo wants it.
                b = in[x * 4];
                g = in[x * 4 + 1];
                r = in[x * 4 + 2];
                a = in[x * 4 + 3];
            } else if (bits == 24) {
                b = in[x * 3];
                g = in[x * 3 + 1];
                r = in[x * 3 + 2];
            } else if (bits == 8 && !colors.empty()) {
                const PictureColor& c = colors[in[x]];
                b = c.blue;
                g = c.green;
                r = c.red;
            }
            // Packed as one native-endian word, which is how cairo stores ARGB32. For example,
            // 24-bit bytes 0x10, 0x20, 0x30 give 0xFF302010.
            target[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// A null surface or one of zero size draws nothing. A 100x50 surface drawn with width 200 and
// height 0 is scaled by 2 across and 1 down.
void DrawPicture(cairo_t* cr, cairo_surface_t* surface, double x, double y, double width, double height) {
    if (!surface) {
        return;
    }
    const double own = cairo_image_surface_get_width(surface);
    const double ownHeight = cairo_image_surface_get_height(surface);
    if (own <= 0 || ownHeight <= 0) {
        return;
    }
    const double w = width > 0 ? width : own;
    const double h = height > 0 ? height : ownHeight;
    // Save and restore keep the caller's transform and source unchanged.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / own, h / ownHeight);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // The rectangle is in the surface's own units because the scale is already applied.
    cairo_rectangle(cr, 0, 0, own, ownHeight);
    cairo_fill(cr);
    cairo_restore(cr);
}
