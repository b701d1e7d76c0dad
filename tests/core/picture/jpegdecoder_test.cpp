// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/picture/pictureimage.h"
#include "pixels.h"
#include "support/jpegfixture.h"

#include <gtest/gtest.h>

namespace {

// Encodes rows of `components` bytes per pixel (top first) at quality 100 with
// libjpeg's compressor.
std::vector<std::uint8_t> Encode(int width, int height, int components, J_COLOR_SPACE space,
                                 const std::vector<std::uint8_t>& pixels) {
    // Quality 100 keeps the error small, but JPEG is lossy, so the checks below allow a tolerance.
    return MakeJpeg(width, height, components, space, pixels, 100);
}

// 16 x 16: the top half red, the bottom half blue.
std::vector<std::uint8_t> RedOverBlue() {
    // Pixels are three bytes each in red-green-blue order, top row first.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (y < 8) {
                pixels.insert(pixels.end(), {255, 0, 0});
            } else {
                pixels.insert(pixels.end(), {0, 0, 255});
            }
        }
    }
    return Encode(16, 16, 3, JCS_RGB, pixels);
}

// Lets each channel differ by up to 6 from the expected value, because lossy coding shifts colours
// slightly.
void ExpectNear(Rgb actual, Rgb expected) {
    EXPECT_NEAR(actual.r, expected.r, 6);
    EXPECT_NEAR(actual.g, expected.g, 6);
    EXPECT_NEAR(actual.b, expected.b, 6);
}

TEST(JpegDecoderTest, ColourPictureIsBgrBottomUp) {
    CPictureImage picture;
    ASSERT_TRUE(picture.LoadFromMemory(RedOverBlue(), "jpg", "pic.jpg")) << picture.ErrorText();
    EXPECT_EQ(picture.Type(), "JPG");
    EXPECT_EQ(picture.Width(), 16u);
    EXPECT_EQ(picture.Height(), 16u);
    EXPECT_EQ(picture.BitsPerPixel(), 24u);
    // 16 pixels of 3 bytes make 48, already a multiple of 4, so there is no padding.
    EXPECT_EQ(picture.Stride(), 48u);
    EXPECT_FALSE(picture.HasAlpha());
    EXPECT_TRUE(picture.ColorTable().empty());
    // The first bytes of the buffer are the bottom row: blue, in blue-green-red order.
    EXPECT_GE(picture.Pixels()[0], 249);
    EXPECT_LE(picture.Pixels()[2], 6);
    // ColorAt counts y from the top, so row 0 must be red and row 15 blue.
    ExpectNear(ColorAt(picture, 3, 0), {255, 0, 0});
    ExpectNear(ColorAt(picture, 12, 15), {0, 0, 255});
}

TEST(JpegDecoderTest, OneComponentGivesEightBitsWithGreyTable) {
    std::vector<std::uint8_t> grey(8 * 8, 100);
    CPictureImage picture;
    ASSERT_TRUE(picture.LoadFromMemory(Encode(8, 8, 1, JCS_GRAYSCALE, grey), "JPG", "pic.jpg"))
        << picture.ErrorText();
    EXPECT_EQ(picture.BitsPerPixel(), 8u);
    // At one byte per pixel, 8 pixels give a stride of 8 with no padding.
    EXPECT_EQ(picture.Stride(), 8u);
    ASSERT_EQ(picture.ColorTable().size(), 256u);
    EXPECT_EQ(picture.ColorTable()[200], (PictureColor{200, 200, 200, 0}));
    // Byte 27 is row 3, column 3 of the uniform grey; a tolerance of 2 covers coding loss.
    EXPECT_NEAR(picture.Pixels()[27], 100, 2);
}

TEST(JpegDecoderTest, CmykBecomesBgr) {
    // Written with libjpeg's Adobe marker, so the inks are stored inverted:
    // 255 is no ink. No cyan, no magenta, full yellow, no black: yellow.
    std::vector<std::uint8_t> inks;
    for (int i = 0; i < 64; ++i) {
        inks.insert(inks.end(), {255, 255, 0, 255});
    }
    CPictureImage picture;
    ASSERT_TRUE(picture.LoadFromMemory(Encode(8, 8, 4, JCS_CMYK, inks), "JPG", "pic.jpg"))
        << picture.ErrorText();
    EXPECT_EQ(picture.BitsPerPixel(), 24u);
    ExpectNear(ColorAt(picture, 4, 4), {255, 255, 0});
}

TEST(JpegDecoderTest, BadFilesFailWithTheirMessage) {
    std::vector<std::uint8_t> good = RedOverBlue();
    // The first 200 bytes stop inside the headers, while dropping the last 40 bytes cuts the
    // picture data instead.
    std::vector<std::uint8_t> cutInHeaders(good.begin(), good.begin() + 200);
    std::vector<std::uint8_t> cutInData(good.begin(), good.end() - 40);
    // The frame header's height and width become 60000 x 60000.
    std::vector<std::uint8_t> huge = good;
    // Finds the first baseline frame marker 0xFF 0xC0. After its 2 length bytes and 1 precision
    // byte come height and width as big-endian 16-bit values, each set to 0xEA60. The bound i + 8
    // < size keeps every write inside the vector.
    for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 0xEA;
            huge[i + 6] = 0x60;
            huge[i + 7] = 0xEA;
            huge[i + 8] = 0x60;
            break;
        }
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // Truncation, a wrong format and empty input all share one message that names the file.
    const std::string notJpeg = "The file pic.jpg does not appear to be a JPEG file.";
    const Case cases[] = {
        {"cut in the headers", cutInHeaders, notJpeg},
        {"cut in the picture data", cutInData, notJpeg},
        {"a PNG file", MakePng(1, 1, 8, 0, {{0}}), notJpeg},
        {"empty", {}, notJpeg},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 2), notJpeg},
        {"absurd size", huge, "Failed to allocate memory for pic.jpg."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPictureImage picture;
        EXPECT_FALSE(picture.LoadFromMemory(c.bytes, "JPG", "pic.jpg"));
        EXPECT_EQ(picture.ErrorText(), c.text);
        EXPECT_TRUE(picture.IsEmpty());
    }
}

TEST(JpegDecoderTest, DamagedFilesAreHandled) {
    // 600 damaged copies of the red-over-blue file.
    ExpectDamageHandled(RedOverBlue(), "JPG", 600);
}

} // namespace
