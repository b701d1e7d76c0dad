// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/picture/pictureimage.h"
#include "pixels.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Every variant below encodes the same 3 x 2 picture of two colours:
//   top:    red  cyan red
//   bottom: cyan cyan red
// Both colours survive 5- and 6-bit channels exactly, and a swap of red and
// blue would turn one into the other's complement.
const Rgb kRed{255, 0, 0};
// In the blue-green-red byte order the writers below use, cyan is 255, 255, 0 and red is 0, 0,
// 255.
const Rgb kCyan{0, 255, 255};
// Every writer below reads this table, so all variants carry the same picture, and the test checks
// the decoded colours against the same table.
const int kIndex[2][3] = {{0, 1, 0}, {1, 1, 0}}; // 0 red, 1 cyan; top row first

// Builds a file as it is written: fields are appended little-endian, and a 32-bit field already
// written can be overwritten once its value is known.
struct Bmp {
    std::vector<std::uint8_t> bytes;

    // Appends the low n bytes of v, least significant first. For example, Le(0x7C00, 2) appends
    // 0x00 then 0x7C. Bits above 8 * n are dropped.
    void Le(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    void Raw(std::initializer_list<std::uint8_t> b) { bytes.insert(bytes.end(), b); }
    // Overwrites four bytes in place, so at + 4 must not exceed the size, because operator[] does
    // no bounds check.
    void Patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
};

// File header and 40-byte info header; the data offset is patched by Finish.
Bmp InfoHeader(std::int32_t height, std::uint16_t bits, std::uint32_t compression, std::uint32_t colors) {
    // Field offsets are: signature 0, file size 2, reserved 6, data offset 10, header size 14,
    // width 18, height 22, planes 26, bits 28 and compression 30. The bad-file test patches bytes
    // at these offsets.
    Bmp b;
    b.Raw({'B', 'M'});
    b.Le(0, 4);
    b.Le(0, 4);
    b.Le(0, 4); // data offset
    b.Le(40, 4);
    b.Le(3, 4);
    // A negative height becomes its two's complement; for example, -2 becomes 0xFFFFFFFE, which
    // marks rows stored top first.
    b.Le(static_cast<std::uint32_t>(height), 4);
    b.Le(1, 2);
    b.Le(bits, 2);
    b.Le(compression, 4);
    b.Le(0, 4);
    b.Le(2835, 4);
    b.Le(2835, 4);
    // This is the palette entry count: 2 for indexed and RLE files, 0 for files without a palette.
    b.Le(colors, 4);
    b.Le(0, 4);
    return b;
}

// Writes entries as blue, green, red, so entry 0 is red and entry 1 is cyan, matching kIndex. Any
// entrySize other than 4 leaves out the reserved fourth byte.
void Palette(Bmp& b, int entrySize = 4) {
    b.Raw({0, 0, 255});
    if (entrySize == 4) {
        b.Raw({0});
    }
    b.Raw({255, 255, 0});
    if (entrySize == 4) {
        b.Raw({0});
    }
}

void StartData(Bmp& b) {
    // Stores the current length at offset 10. It must run after the headers, masks and palette and
    // before any pixel data, or the offset would point at the wrong byte.
    b.Patch32(10, static_cast<std::uint32_t>(b.bytes.size()));
}

void Pad(Bmp& b, std::size_t rowStart) {
    // Pads from rowStart to a multiple of 4 bytes. For example, 3 pixels of 24 bits are 9 bytes
    // and get 3 zeros to reach 12.
    while ((b.bytes.size() - rowStart) % 4 != 0) {
        b.bytes.push_back(0);
    }
}

// Rows in file order: bottom-up unless topDown.
void Rows(Bmp& b, bool topDown, const std::function<void(Bmp&, int x, int index)>& pixel,
          const std::function<void(Bmp&, int y)>& packed = nullptr) {
    // i counts rows in file order, so a bottom-up file writes y = 1 first.
    for (int i = 0; i < 2; ++i) {
        int y = topDown ? i : 1 - i;
        std::size_t start = b.bytes.size();
        // When packed is given, pixel is never called, so callers that pack whole rows may pass
        // nullptr for it.
        if (packed) {
            packed(b, y);
        } else {
            for (int x = 0; x < 3; ++x) {
                pixel(b, x, kIndex[y][x]);
            }
        }
        Pad(b, start);
    }
}

// The masks follow the info header directly, before StartData, so the data offset includes them.
std::vector<std::uint8_t> Direct(std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                                 std::vector<std::uint32_t> masks,
                                 std::function<void(Bmp&, int x, int index)> pixel) {
    Bmp b = InfoHeader(height, bits, compression, 0);
    for (std::uint32_t m : masks) {
        b.Le(m, 4);
    }
    StartData(b);
    // A negative height selects top-down order, the same sign rule the header carries.
    Rows(b, height < 0, pixel);
    return b.bytes;
}

// Packs indices most significant bit first, one row at a time.
std::vector<std::uint8_t> Indexed(std::uint16_t bits) {
    Bmp b = InfoHeader(2, bits, 0, 2);
    Palette(b);
    StartData(b);
    Rows(b, false, nullptr, [bits](Bmp& bb, int y) {
        std::uint32_t acc = 0;
        int used = 0;
        std::vector<std::uint8_t> out;
        for (int x = 0; x < 3; ++x) {
            // With bits = 4, the top row 0, 1, 0 pushes 0x01 after two pixels and leaves 0 with 4
            // bits used. With bits = 1, it leaves 0b010 with 3 bits used.
            acc = (acc << bits) | static_cast<std::uint32_t>(kIndex[y][x]);
            used += bits;
            if (used == 8) {
                out.push_back(static_cast<std::uint8_t>(acc));
                acc = 0;
                used = 0;
            }
        }
        // Left-aligns a partly filled byte: 0b010 with 3 bits becomes 0x40, and a 4-bit leftover
        // of 0 becomes 0x00.
        if (used > 0) {
            out.push_back(static_cast<std::uint8_t>(acc << (8 - used)));
        }
        bb.bytes.insert(bb.bytes.end(), out.begin(), out.end());
    });
    return b.bytes;
}

// Compression 1, rows bottom first. A count and an index form a run. A zero count starts an
// escape: 0 ends a line, 1 ends the bitmap, and a larger value starts that many literal pixels.
std::vector<std::uint8_t> Rle8() {
    Bmp b = InfoHeader(2, 8, 1, 2);
    Palette(b);
    StartData(b);
    b.Raw({2, 1, 1, 0, 0, 0}); // bottom: a run of two cyan, one red, end of line
    b.Raw({0, 3, 0, 1, 0, 0}); // top: three literal pixels, padded to 16 bits
    b.Raw({0, 0, 0, 1});       // end of line, end of bitmap
    return b.bytes;
}

// Compression 2: a run alternates the two nibbles of its second byte, high nibble first. So 0x11
// gives cyan twice, and 0x01 over three pixels gives red, cyan, red.
std::vector<std::uint8_t> Rle4() {
    Bmp b = InfoHeader(2, 4, 2, 2);
    Palette(b);
    StartData(b);
    b.Raw({2, 0x11, 1, 0x00, 0, 0}); // bottom: two cyan, one red
    b.Raw({3, 0x01, 0, 0, 0, 1});    // top: alternating red, cyan, red
    return b.bytes;
}

// The 12-byte core header holds 16-bit width, height, planes and bits and has no palette. The data
// offset 26 is 14 + 12, so StartData isn't needed.
std::vector<std::uint8_t> CoreHeader24() {
    Bmp b;
    b.Raw({'B', 'M'});
    b.Le(0, 4);
    b.Le(0, 4);
    b.Le(26, 4);
    b.Le(12, 4);
    b.Le(3, 2);
    b.Le(2, 2);
    b.Le(1, 2);
    b.Le(24, 2);
    // Pixels are written directly as three blue-green-red bytes, bottom row first, each row padded
    // to 4 bytes.
    Rows(b, false, [](Bmp& bb, int, int i) { i == 0 ? bb.Raw({0, 0, 255}) : bb.Raw({255, 255, 0}); });
    return b.bytes;
}

TEST(BmpDecoderTest, EveryVariantGivesTheSamePixels) {
    auto bgr = [](Bmp& b, int, int i) { i == 0 ? b.Raw({0, 0, 255}) : b.Raw({255, 255, 0}); };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // bits is the depth the decoder must report: 16-bit inputs come out as 24, and indexed and
        // RLE files as 8 with a 256-entry table.
        std::uint32_t bits;
    };
    // In 5-5-5, 0x7C00 sets the five red bits and 0x03FF fills green and blue. In 5-6-5, 0xF800 is
    // red and 0x07FF is green and blue.
    const Case cases[] = {
        {"24-bit", Direct(2, 24, 0, {}, bgr), 24},
        {"24-bit top-down", Direct(-2, 24, 0, {}, bgr), 24},
        {"24-bit core header", CoreHeader24(), 24},
        {"32-bit",
         Direct(2, 32, 0, {},
                [](Bmp& b, int, int i) {
                    i == 0 ? b.Raw({0, 0, 255, 0}) : b.Raw({255, 255, 0, 0});
                }),
         32},
        {"32-bit masks",
         Direct(2, 32, 3, {0xFF, 0xFF00, 0xFF0000},
                [](Bmp& b, int, int i) {
                    // The red mask 0xFF selects the first byte, so red is written 255, 0, 0 here
                    // rather than in blue-green-red order.
                    i == 0 ? b.Raw({255, 0, 0, 0}) : b.Raw({0, 255, 255, 0});
                }),
         32},
        {"16-bit 5-5-5", Direct(2, 16, 0, {}, [](Bmp& b, int, int i) { b.Le(i == 0 ? 0x7C00 : 0x03FF, 2); }),
         24},
        {"16-bit 5-6-5",
         Direct(2, 16, 3, {0xF800, 0x07E0, 0x001F},
                [](Bmp& b, int, int i) { b.Le(i == 0 ? 0xF800 : 0x07FF, 2); }),
         24},
        {"8-bit", Indexed(8), 8},
        {"4-bit", Indexed(4), 8},
        {"1-bit", Indexed(1), 8},
        {"RLE8", Rle8(), 8},
        {"RLE4", Rle4(), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPictureImage picture;
        // The lower-case type "bmp" is accepted; on failure, the error text is printed.
        ASSERT_TRUE(picture.LoadFromMemory(c.bytes, "bmp", "pic.bmp")) << picture.ErrorText();
        EXPECT_EQ(picture.Type(), "BMP");
        EXPECT_EQ(picture.Width(), 3u);
        EXPECT_EQ(picture.Height(), 2u);
        EXPECT_EQ(picture.BitsPerPixel(), c.bits);
        EXPECT_FALSE(picture.HasAlpha());
        // Only 8-bit results carry a colour table.
        EXPECT_EQ(picture.ColorTable().size(), c.bits == 8 ? 256u : 0u);
        for (std::uint32_t y = 0; y < 2; ++y) {
            for (std::uint32_t x = 0; x < 3; ++x) {
                EXPECT_EQ(ColorAt(picture, x, y), kIndex[y][x] == 0 ? kRed : kCyan) << x << "," << y;
            }
        }
    }
}

TEST(BmpDecoderTest, BadFilesFailWithoutReadingOutside) {
    std::vector<std::uint8_t> good = Direct(2, 24, 0, {}, [](Bmp& b, int, int) { b.Raw({1, 2, 3}); });
    // Drops the last byte, which is row padding, yet the load must still fail.
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> planes = good;
    planes[26] = 2;
    std::vector<std::uint8_t> huge = good; // 3 x 2 becomes 30000 x 30000
    // The aggregate initialiser copies huge, so the patches change patch.bytes while huge itself
    // stays as good was.
    Bmp patch{huge};
    patch.Patch32(18, 30000);
    patch.Patch32(22, 30000);
    std::vector<std::uint8_t> tall = good; // 3 x 100000: within the cap, but the rows are missing
    Bmp patchTall{tall};
    patchTall.Patch32(22, 100000);
    std::vector<std::uint8_t> offset = good;
    Bmp patchOffset{offset};
    patchOffset.Patch32(10, 0xFFFFFFF0);
    std::vector<std::uint8_t> rleOpen = Rle8();
    // Drops the final four bytes: the end-of-line and end-of-bitmap escapes.
    rleOpen.resize(rleOpen.size() - 4); // no end of bitmap, rows missing

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const std::string notBmp = "Failed to open pic.bmp.";
    // Only the plane count and the absurd size have their own texts; every other damaged file gets
    // the generic open message.
    const Case cases[] = {
        {"truncated rows", truncated, notBmp},
        {"rows missing", patchTall.bytes, notBmp},
        {"data offset outside", patchOffset.bytes, notBmp},
        {"unterminated RLE", rleOpen, notBmp},
        {"a PNG file", MakePng(1, 1, 8, 0, {{0}}), notBmp},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), notBmp},
        {"two colour planes", planes, "Bitmaps with multiple color planes are not supported."},
        {"absurd size", patch.bytes, "Failed to allocate memory for pic.bmp."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPictureImage picture;
        // The upper-case type "BMP" is accepted as well.
        EXPECT_FALSE(picture.LoadFromMemory(c.bytes, "BMP", "pic.bmp"));
        EXPECT_EQ(picture.ErrorText(), c.text);
        EXPECT_TRUE(picture.IsEmpty());
    }
}

TEST(BmpDecoderTest, DamagedFilesAreHandled) {
    // Each call loads 300 damaged copies. The bit-field file puts its masks among the bytes that
    // can be hit.
    ExpectDamageHandled(Indexed(4), "BMP", 300);
    ExpectDamageHandled(Rle8(), "BMP", 300);
    ExpectDamageHandled(Direct(2, 16, 3, {0xF800, 0x07E0, 0x001F}, [](Bmp& b, int, int) { b.Le(0x1234, 2); }),
                        "BMP", 300);
}

} // namespace
