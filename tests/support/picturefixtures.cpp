// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/picturefixtures.h"

#include <stdexcept>
#include <zlib.h>

namespace {

// Appends `v` most significant byte first, as PNG wants: 0x01020304 gives 01 02 03 04.
void Be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// Appends the low `bytes` bytes of `v`, least significant first, as BMP wants: 54 with 4 bytes
// gives 36 00 00 00.
void Le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

// Writes one PNG chunk as length, type, data and CRC. The CRC covers the type and the data but not
// the length, which is why `body` is built apart from `out`.
void Chunk(std::vector<std::uint8_t>& out, const std::string& type, const std::vector<std::uint8_t>& data) {
    Be32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Be32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

} // namespace

std::vector<std::uint8_t> MakePng(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
                                  std::uint8_t colorType, const std::vector<std::vector<std::uint8_t>>& rows,
                                  const std::vector<PngChunk>& extra) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    Be32(ihdr, width);
    Be32(ihdr, height);
    // The three zeros are the compression, filter and interlace methods, the only values written
    // here.
    ihdr.insert(ihdr.end(), {bitDepth, colorType, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    for (const PngChunk& c : extra) {
        Chunk(out, c.type, c.data);
    }
    std::vector<std::uint8_t> raw;
    for (const auto& row : rows) {
        // Every row gets filter type 0 (None), so the row bytes pass into zlib unchanged.
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    // compressBound gives the largest possible output, and `size` is cut to the real length after
    // compress.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
        throw std::runtime_error("zlib compress failed");
    }
    packed.resize(size);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

std::vector<std::uint8_t> MakeBmp24(std::uint32_t width, const std::vector<std::vector<Rgb>>& pixels) {
    const auto height = static_cast<std::uint32_t>(pixels.size());
    // Each BMP row is padded to a multiple of 4 bytes. Width 5 gives 15 bytes, rounded up to 16.
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> out = {'B', 'M'};
    Le(out, 54 + stride * height, 4);
    Le(out, 0, 4);
    Le(out, 54, 4);
    Le(out, 40, 4);
    Le(out, width, 4);
    Le(out, height, 4);
    Le(out, 1, 2);
    Le(out, 24, 2);
    // These are the six remaining info-header fields (compression, image size, both resolutions,
    // colours used, important colours), all zero for uncompressed 24-bit data.
    for (int i = 0; i < 6; ++i) {
        Le(out, 0, 4);
    }
    // BMP stores rows bottom up, so this runs from the last row of `pixels` to the first, writing
    // each pixel as blue, green, red and then zero-padding to the stride.
    for (std::uint32_t y = height; y-- > 0;) {
        std::size_t start = out.size();
        for (const Rgb& p : pixels[y]) {
            out.insert(out.end(), {p.b, p.g, p.r});
        }
        out.resize(start + stride, 0);
    }
    return out;
}
