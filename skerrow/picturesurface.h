// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cairo.h>

class CPictureImage;

// A decoded picture as a cairo image surface (premultiplied ARGB, top row
// first); null for an empty picture. The caller destroys it.
cairo_surface_t* MakePictureSurface(const CPictureImage& picture);

// Draws `surface` with its top-left corner at (x, y), scaled to width x height;
// 0 stands for the picture's own width or height, each on its own.
void DrawPicture(cairo_t* cr, cairo_surface_t* surface, double x, double y, double width, double height);
