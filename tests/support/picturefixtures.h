// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small picture files built byte by byte for tests, without the decoders under
// test: PNG through zlib alone, BMP by hand.

struct PngChunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

// A PNG file: IHDR with the given facts, the extra chunks (PLTE, tRNS, ...),
// one IDAT holding `rows` (each row's raw bytes; filter 0 is put in front),
// IEND. Rows are top first, as in the file.
std::vector<std::uint8_t> MakePng(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
                                  std::uint8_t colorType, const std::vector<std::vector<std::uint8_t>>& rows,
                                  const std::vector<PngChunk>& extra = {});

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// An uncompressed 24-bit BMP with an info header; `pixels` top row first.
std::vector<std::uint8_t> MakeBmp24(std::uint32_t width, const std::vector<std::vector<Rgb>>& pixels);
