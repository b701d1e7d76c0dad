// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"
#include "core/picture/pictureimage.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What a decoder hands to CPictureImage: rows bottom-up, each padded to a
// multiple of 4 bytes, blue-green-red(-alpha).
struct DecodedPicture {
    std::vector<std::uint8_t> pixels;
    std::vector<PictureColor> colors; // 256 entries for 8 bits per pixel
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::size_t stride = 0;
    bool hasAlpha = false;
};

// Each decoder turns the bytes of one file into `out`, or sets the failure
// text in `error`; `name` stands for the file in messages. None reads outside
// `bytes` or allocates for more than kMaxPicturePixels pixels.
bool DecodeBmp(std::span<const std::uint8_t> bytes, const std::string& name, DecodedPicture& out,
               CErrorInfo& error);
bool DecodeJpeg(std::span<const std::uint8_t> bytes, const std::string& name, DecodedPicture& out,
                CErrorInfo& error);
bool DecodePng(std::span<const std::uint8_t> bytes, const std::string& name, DecodedPicture& out,
               CErrorInfo& error);

// Bytes per row of `width` pixels of `bits` bits, padded to 4 bytes; 0 when the
// picture is empty or has more than kMaxPicturePixels pixels.
std::size_t PictureStride(std::uint32_t width, std::uint32_t height, std::uint32_t bits);
// The grey ramp of 8-bit grey pictures.
std::vector<PictureColor> GreyColorTable();
