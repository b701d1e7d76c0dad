// SPDX-License-Identifier: GPL-3.0-or-later
// Windows bitmap files: the core and info headers and their later versions;
// 1, 4 and 8 bits per pixel with a colour table (also RLE4 and RLE8), 16 and 32
// bits with or without colour masks, and 24 bits. Indexed pictures become 8
// bits per pixel with their colour table, 16-bit pictures 24 bits; 24 and 32
// bits stay as they are. A 32-bit bitmap carries no alpha the wizard honours.
#include "core/picture/picturedecoders.h"
#include "core/util/bytes.h"

#include <algorithm>
#include <bit>
#include <new>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

struct BmpHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    std::uint32_t bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    std::size_t paletteOffset = 0;
    std::size_t paletteEntrySize = 4;
    std::uint32_t masks[4] = {}; // red, green, blue, alpha
    std::size_t dataOffset = 0;
};

enum class Verdict { Ok, Invalid, Planes };

// One colour mask: where its lowest bit is and how many bits it has.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int width = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        if (m != 0) {
            shift = std::countr_zero(m);
            width = std::popcount(m);
        }
    }
    // The channel's value scaled to 8 bits.
    std::uint8_t Get(std::uint32_t pixel) const {
        if (width == 0) {
            return 0;
        }
        std::uint32_t v = (pixel & mask) >> shift;
        std::uint32_t max = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
        return static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) * 255 / max);
    }
};

Verdict ReadHeader(std::span<const std::uint8_t> b, BmpHeader& h) {
    if (b.size() < kFileHeaderSize + kCoreHeaderSize || b[0] != 'B' || b[1] != 'M') {
        return Verdict::Invalid;
    }
    h.dataOffset = GetLe32(&b[10]);
    std::uint32_t headerSize = GetLe32(&b[14]);
    if (headerSize < kCoreHeaderSize || headerSize > b.size() - kFileHeaderSize) {
        return Verdict::Invalid;
    }
    std::uint32_t planes = 0;
    if (headerSize == kCoreHeaderSize) {
        h.width = GetLe16(&b[18]);
        h.height = GetLe16(&b[20]);
        planes = GetLe16(&b[22]);
        h.bits = GetLe16(&b[24]);
        h.paletteEntrySize = 3;
    } else if (headerSize >= kInfoHeaderSize) {
        auto width = static_cast<std::int32_t>(GetLe32(&b[18]));
        auto height = static_cast<std::int32_t>(GetLe32(&b[22]));
        if (width <= 0 || height == 0 || height == INT32_MIN) {
            return Verdict::Invalid;
        }
        h.width = static_cast<std::uint32_t>(width);
        h.topDown = height < 0;
        h.height = static_cast<std::uint32_t>(height < 0 ? -height : height);
        planes = GetLe16(&b[26]);
        h.bits = GetLe16(&b[28]);
        h.compression = GetLe32(&b[30]);
        h.colorsUsed = GetLe32(&b[46]);
    } else {
        return Verdict::Invalid;
    }
    if (planes > 1) {
        return Verdict::Planes;
    }
    if (planes != 1 || h.width == 0 || h.height == 0) {
        return Verdict::Invalid;
    }
    h.paletteOffset = kFileHeaderSize + headerSize;

    switch (h.compression) {
    case kRgb:
        if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) {
            return Verdict::Invalid;
        }
        if (h.bits == 16) {
            h.masks[0] = 0x7C00;
            h.masks[1] = 0x03E0;
            h.masks[2] = 0x001F;
        } else if (h.bits == 32) {
            h.masks[0] = 0x00FF0000;
            h.masks[1] = 0x0000FF00;
            h.masks[2] = 0x000000FF;
        }
        break;
    case kRle8:
    case kRle4:
        if (h.bits != (h.compression == kRle8 ? 8u : 4u) || h.topDown) {
            return Verdict::Invalid;
        }
        break;
    case kBitFields:
    case kAlphaBitFields: {
        if (h.bits != 16 && h.bits != 32) {
            return Verdict::Invalid;
        }
        // The masks follow an info header, or are part of a later header.
        int count = h.compression == kAlphaBitFields ? 4 : 3;
        std::size_t at = kFileHeaderSize + kInfoHeaderSize;
        if (at + 4 * static_cast<std::size_t>(count) > b.size()) {
            return Verdict::Invalid;
        }
        for (int i = 0; i < count; ++i) {
            h.masks[i] = GetLe32(&b[at + 4 * static_cast<std::size_t>(i)]);
        }
        if (headerSize == kInfoHeaderSize) {
            h.paletteOffset += 4 * static_cast<std::size_t>(count);
        }
        break;
    }
    default:
        return Verdict::Invalid;
    }
    return Verdict::Ok;
}

bool ReadColorTable(std::span<const std::uint8_t> b, const BmpHeader& h, std::vector<PictureColor>& colors) {
    std::uint32_t count = 1u << h.bits;
    if (h.colorsUsed != 0 && h.colorsUsed < count) {
        count = h.colorsUsed;
    }
    std::size_t end = h.paletteOffset + static_cast<std::size_t>(count) * h.paletteEntrySize;
    if (end > b.size()) {
        return false;
    }
    colors.assign(256, PictureColor{});
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &b[h.paletteOffset + i * h.paletteEntrySize];
        colors[i] = {p[0], p[1], p[2], 0};
    }
    return true;
}

// Unpacks the indices of an uncompressed 1-, 4- or 8-bit row into 8 bits each.
void UnpackIndices(const std::uint8_t* src, std::uint32_t width, std::uint32_t bits, std::uint8_t* dst) {
    std::uint32_t perByte = 8 / bits;
    std::uint8_t mask = static_cast<std::uint8_t>((1u << bits) - 1);
    for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t shift = 8 - bits - (x % perByte) * bits;
        dst[x] = static_cast<std::uint8_t>((src[x / perByte] >> shift) & mask);
    }
}

// Run-length coded rows (RLE8, RLE4) into 8-bit indices; rows bottom-up as in
// the file. Pixels the code skips stay index 0. False when the data ends
// before the end-of-bitmap code.
bool DecodeRle(std::span<const std::uint8_t> data, const BmpHeader& h, std::uint8_t* pixels,
               std::size_t stride) {
    const bool four = h.compression == kRle4;
    std::size_t at = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    auto put = [&](std::uint8_t index) {
        if (x < h.width && y < h.height) {
            pixels[y * stride + x] = index;
        }
        ++x;
    };
    while (at + 2 <= data.size()) {
        std::uint8_t count = data[at];
        std::uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (std::uint32_t i = 0; i < count; ++i) {
                put(four ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            }
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // move right and up
            if (at + 2 > data.size()) {
                return false;
            }
            x += data[at];
            y += data[at + 1];
            at += 2;
            break;
        default: { // `value` literal pixels, padded to a 16-bit boundary
            std::size_t bytes = four ? (value + 1u) / 2 : value;
            if (at + bytes > data.size()) {
                return false;
            }
            for (std::uint32_t i = 0; i < value; ++i) {
                std::uint8_t byte = data[at + (four ? i / 2 : i)];
                put(four ? static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            at += bytes + (bytes & 1);
            break;
        }
        }
        if (y >= h.height) {
            return true; // a bitmap whose rows are all there needs no end code
        }
    }
    return false;
}

} // namespace

bool DecodeBmp(std::span<const std::uint8_t> bytes, const std::string& name, DecodedPicture& out,
               CErrorInfo& error) {
    BmpHeader h;
    Verdict verdict = ReadHeader(bytes, h);
    if (verdict == Verdict::Planes) {
        error.SetError(0, Msg::PictureColorPlanes);
        return false;
    }
    auto invalid = [&] {
        error.SetError(0, Msg::OpenFailed, name);
        return false;
    };
    if (verdict != Verdict::Ok || h.dataOffset > bytes.size()) {
        return invalid();
    }
    const bool indexed = h.bits <= 8;
    out.bitsPerPixel = indexed ? 8 : (h.bits == 16 ? 24 : h.bits);
    out.stride = PictureStride(h.width, h.height, out.bitsPerPixel);
    if (out.stride == 0) {
        error.SetError(0, Msg::PictureNoMemoryFor, name);
        return false;
    }
    if (indexed && !ReadColorTable(bytes, h, out.colors)) {
        return invalid();
    }
    std::span<const std::uint8_t> data = bytes.subspan(h.dataOffset);
    const std::size_t fileStride = PictureStride(h.width, h.height, h.bits);
    const bool compressed = h.compression == kRle4 || h.compression == kRle8;
    // Uncompressed rows must all be in the file before anything is allocated.
    if (!compressed && static_cast<std::uint64_t>(fileStride) * h.height > data.size()) {
        return invalid();
    }
    try {
        out.pixels.assign(out.stride * h.height, 0);
    } catch (const std::bad_alloc&) {
        error.SetError(0, Msg::PictureNoMemoryFor, name);
        return false;
    }
    out.width = h.width;
    out.height = h.height;

    if (compressed) {
        if (!DecodeRle(data, h, out.pixels.data(), out.stride)) {
            return invalid();
        }
        return true;
    }
    const Channel red(h.masks[0]);
    const Channel green(h.masks[1]);
    const Channel blue(h.masks[2]);
    const bool plain32 =
        h.bits == 32 && h.masks[0] == 0x00FF0000 && h.masks[1] == 0x0000FF00 && h.masks[2] == 0x000000FF;
    for (std::uint32_t row = 0; row < h.height; ++row) {
        // Our rows are bottom-up; a top-down file stores them the other way round.
        std::uint32_t fileRow = h.topDown ? h.height - 1 - row : row;
        const std::uint8_t* src = data.data() + static_cast<std::size_t>(fileRow) * fileStride;
        std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(row) * out.stride;
        if (indexed) {
            UnpackIndices(src, h.width, h.bits, dst);
        } else if (h.bits == 24 || plain32) {
            std::copy(src, src + static_cast<std::size_t>(h.width) * (h.bits / 8), dst);
        } else {
            const std::size_t step = h.bits / 8;
            const std::size_t outStep = out.bitsPerPixel / 8;
            for (std::uint32_t x = 0; x < h.width; ++x) {
                std::uint32_t pixel = step == 2 ? GetLe16(src + x * step) : GetLe32(src + x * step);
                dst[x * outStep] = blue.Get(pixel);
                dst[x * outStep + 1] = green.Get(pixel);
                dst[x * outStep + 2] = red.Get(pixel);
            }
        }
    }
    return true;
}
