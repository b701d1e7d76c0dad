// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/picture/pictureimage.h"
#include "pixels.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::vector<std::uint8_t>>;

// PNG colour type numbers as stored in the header.
constexpr std::uint8_t kGrey = 0;
constexpr std::uint8_t kRgb = 2;
constexpr std::uint8_t kPalette = 3;
constexpr std::uint8_t kGreyAlpha = 4;
constexpr std::uint8_t kRgba = 6;

// Uses the lower-case type and the fixed name pic.png that the expected messages quote.
bool Load(CPictureImage& picture, const std::vector<std::uint8_t>& bytes) {
    return picture.LoadFromMemory(bytes, "png", "pic.png");
}

TEST(PngDecoderTest, RgbRowsAreStoredBottomUpAsBgrWithPaddedRows) {
    // 3 pixels of 3 bytes: 9 bytes of data, padded to 12.
    std::vector<std::uint8_t> png = MakePng(3, 2, 8, kRgb,
                                            Rows{{255, 0, 0, 0, 255, 0, 0, 0, 255},      // top
                                                 {255, 255, 255, 0, 0, 0, 10, 20, 30}}); // bottom
    CPictureImage picture;
    ASSERT_TRUE(Load(picture, png)) << picture.ErrorText();
    EXPECT_EQ(picture.Width(), 3u);
    EXPECT_EQ(picture.Height(), 2u);
    EXPECT_EQ(picture.BitsPerPixel(), 24u);
    EXPECT_FALSE(picture.HasAlpha());
    // 3 pixels of 3 bytes make 9 bytes, padded to 12.
    EXPECT_EQ(picture.Stride(), 12u);
    EXPECT_EQ(picture.Type(), "PNG");
    // Each pixel is reversed to blue-green-red; for example, the bottom-right pixel 10, 20, 30 is
    // stored as 30, 20, 10.
    const std::vector<std::uint8_t> expected = {
        255, 255, 255, 0, 0,   0, 30,  20, 10, 0, 0, 0, // the bottom row comes first
        0,   0,   255, 0, 255, 0, 255, 0,  0,  0, 0, 0,
    };
    EXPECT_EQ(std::vector<std::uint8_t>(picture.Pixels().begin(), picture.Pixels().end()), expected);
}

TEST(PngDecoderTest, AlphaIsPremultipliedAndRoundedDown) {
    std::vector<std::uint8_t> png =
        MakePng(3, 1, 8, kRgba, Rows{{1, 254, 77, 128, 10, 20, 30, 0, 1, 2, 3, 255}});
    CPictureImage picture;
    ASSERT_TRUE(Load(picture, png)) << picture.ErrorText();
    EXPECT_EQ(picture.BitsPerPixel(), 32u);
    EXPECT_TRUE(picture.HasAlpha());
    // Each colour is multiplied by alpha, divided by 255 and truncated. Blue: 77 * 128 / 255 =
    // 38.6, giving 38. Green: 254 * 128 / 255 = 127.5, giving 127. Red: 1 * 128 / 255 = 0.5,
    // giving 0.
    EXPECT_EQ(BgraAt(picture, 0, 0), (std::array<std::uint8_t, 4>{38, 127, 0, 128}));
    EXPECT_EQ(BgraAt(picture, 1, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));   // fully transparent
    EXPECT_EQ(BgraAt(picture, 2, 0), (std::array<std::uint8_t, 4>{3, 2, 1, 255})); // opaque keeps its colour
}

TEST(PngDecoderTest, PaletteWithTransparencyChunkGainsAlpha) {
    // Entry 0 is 10, 20, 30 and entry 1 is 200, 150, 100.
    const PngChunk palette{"PLTE", {10, 20, 30, 200, 150, 100}};
    const Rows rows{{0, 1}};

    CPictureImage opaque;
    ASSERT_TRUE(Load(opaque, MakePng(2, 1, 8, kPalette, rows, {palette}))) << opaque.ErrorText();
    EXPECT_EQ(opaque.BitsPerPixel(), 24u);
    EXPECT_FALSE(opaque.HasAlpha());
    EXPECT_EQ(ColorAt(opaque, 0, 0), (Rgb{10, 20, 30}));
    EXPECT_EQ(ColorAt(opaque, 1, 0), (Rgb{200, 150, 100}));

    CPictureImage transparent;
    // A tRNS chunk with one value gives entry 0 alpha 0. Entry 1, beyond that chunk's length,
    // stays opaque at 255.
    ASSERT_TRUE(Load(transparent, MakePng(2, 1, 8, kPalette, rows, {palette, {"tRNS", {0}}})))
        << transparent.ErrorText();
    EXPECT_EQ(transparent.BitsPerPixel(), 32u);
    EXPECT_TRUE(transparent.HasAlpha());
    // Alpha 0 premultiplies the colour down to zero.
    EXPECT_EQ(BgraAt(transparent, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(BgraAt(transparent, 1, 0), (std::array<std::uint8_t, 4>{100, 150, 200, 255}));
}

TEST(PngDecoderTest, GreyBecomesEightBitsWithGreyTable) {
    struct Case {
        const char* name;
        std::uint8_t depth;
        std::vector<std::uint8_t> row;
        std::vector<std::uint8_t> expected;
    };
    // In the 1-bit case, 0b10100000 holds pixels 1, 0, 1, stretched to 255, 0, 255. In the 16-bit
    // case, 0x12AB, 0x00FF and 0xFF00 keep only their high bytes.
    const Case cases[] = {
        {"8-bit", 8, {0, 77, 255}, {0, 77, 255}},
        {"1-bit", 1, {0b10100000}, {255, 0, 255}},
        {"16-bit keeps the high byte", 16, {0x12, 0xAB, 0x00, 0xFF, 0xFF, 0x00}, {0x12, 0x00, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPictureImage picture;
        ASSERT_TRUE(Load(picture, MakePng(3, 1, c.depth, kGrey, Rows{c.row}))) << picture.ErrorText();
        EXPECT_EQ(picture.BitsPerPixel(), 8u);
        ASSERT_EQ(picture.ColorTable().size(), 256u);
        EXPECT_EQ(picture.ColorTable()[77], (PictureColor{77, 77, 77, 0}));
        for (std::uint32_t x = 0; x < 3; ++x) {
            // With a single row, Pixels()[x] is pixel x of that row.
            EXPECT_EQ(picture.Pixels()[x], c.expected[x]) << x;
        }
    }
}

TEST(PngDecoderTest, SixteenBitColourIsCutToEightBits) {
    std::vector<std::uint8_t> png = MakePng(1, 1, 16, kRgb, Rows{{0x12, 0xFF, 0x80, 0x01, 0xFE, 0xFF}});
    CPictureImage picture;
    ASSERT_TRUE(Load(picture, png)) << picture.ErrorText();
    EXPECT_EQ(picture.BitsPerPixel(), 24u);
    // Each channel keeps its high byte with no rounding, so 0x12FF gives 0x12, not 0x13.
    EXPECT_EQ(ColorAt(picture, 0, 0), (Rgb{0x12, 0x80, 0xFE}));
}

TEST(PngDecoderTest, BadFilesFailWithTheirMessageAndLeaveThePictureEmpty) {
    std::vector<std::uint8_t> good = MakePng(2, 2, 8, kRgb, Rows{{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 20); // cut inside IDAT
    std::vector<std::uint8_t> badCrc = good;
    // Byte 29 is the first CRC byte of IHDR, after the 8-byte signature, 4 length bytes, 4 type
    // bytes and 13 data bytes.
    badCrc[29] ^= 0xFF; // the IHDR checksum
    // 40000 x 40000 pixels in a few bytes: refused before anything is allocated.
    std::vector<std::uint8_t> huge = MakePng(40000, 40000, 8, kRgb, Rows{});
    // A JPEG start marker and JFIF application header, so the PNG signature check fails at once.
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const std::string notPng = "The file pic.png does not appear to be a PNG file.";
    const Case cases[] = {
        {"truncated", truncated, notPng},
        {"damaged checksum", badCrc, notPng},
        {"a JPEG file", jpeg, notPng},
        {"empty", {}, notPng},
        {"absurd size", huge, "Failed to allocate memory."},
        {"grey with alpha", MakePng(1, 1, 8, kGreyAlpha, Rows{{9, 9}}),
         "Greyscale PNG images with alpha channels are currently unsupported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPictureImage picture;
        picture.SetKeepRaw(true);
        // Loading a good file first shows that a failed load clears earlier content, including the
        // raw bytes and type, while keeping the keep-raw flag.
        ASSERT_TRUE(Load(picture, good));
        EXPECT_FALSE(Load(picture, c.bytes));
        EXPECT_EQ(picture.ErrorText(), c.text);
        EXPECT_TRUE(picture.IsEmpty());
        EXPECT_EQ(picture.Width(), 0u);
        EXPECT_EQ(picture.RawSize(), 0u);
        EXPECT_EQ(picture.Type(), "");
        EXPECT_TRUE(picture.KeepRaw());
    }
}

TEST(PngDecoderTest, DamagedFilesAreHandled) {
    // A palette file with transparency and an RGBA file, 400 damaged copies of each.
    ExpectDamageHandled(MakePng(3, 2, 8, kPalette, Rows{{0, 1, 0}, {1, 1, 0}},
                                {{"PLTE", {10, 20, 30, 200, 150, 100}}, {"tRNS", {0}}}),
                        "PNG", 400);
    ExpectDamageHandled(
        MakePng(2, 2, 8, kRgba, Rows{{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}}), "PNG", 400);
}

} // namespace
