// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

// A JPEG file made by libjpeg's compressor from `pixels`: rows of `width` pixels
// of `components` bytes each, top row first, in `space`.
std::vector<std::uint8_t> MakeJpeg(int width, int height, int components, J_COLOR_SPACE space,
                                   const std::vector<std::uint8_t>& pixels, int quality,
                                   bool progressive = false);
