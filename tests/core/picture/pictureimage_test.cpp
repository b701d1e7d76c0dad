// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/picture/pictureimage.h"
#include "pixels.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> SmallBmp() {
    // A small valid BMP, so in the tests below only the type name decides whether a load is
    // accepted.
    return MakeBmp24(2, {{{1, 2, 3}, {4, 5, 6}}});
}

TEST(PictureImageTest, UnknownTypeIsRefusedNamingTheFile) {
    // The bytes decode as BMP, yet an empty name, "JPEG" and "PNG " with a trailing space are all
    // refused as types.
    for (const char* type : {"GIF", "", "JPEG", "PNG "}) {
        SCOPED_TRACE(type);
        CPictureImage picture;
        EXPECT_FALSE(picture.LoadFromMemory(SmallBmp(), type, "/tmp/img42.tmp"));
        EXPECT_EQ(picture.ErrorText(), "The file /tmp/img42.tmp has an unsupported format.");
        EXPECT_TRUE(picture.IsEmpty());
    }
}

TEST(PictureImageTest, KeepRawHoldsExactlyTheLoadedBytes) {
    std::vector<std::uint8_t> bytes = SmallBmp();
    CPictureImage plain;
    ASSERT_TRUE(plain.LoadFromMemory(bytes, "bmp", "x"));
    // Without SetKeepRaw, the loaded bytes are not retained.
    EXPECT_EQ(plain.RawSize(), 0u);

    CPictureImage kept;
    kept.SetKeepRaw(true);
    ASSERT_TRUE(kept.LoadFromMemory(bytes, "bmp", "x"));
    EXPECT_EQ(std::vector<std::uint8_t>(kept.RawBytes().begin(), kept.RawBytes().end()), bytes);
    EXPECT_EQ(kept.Type(), "BMP");

    // A failed load leaves a text but does not make equal pictures differ.
    CPictureImage failed = kept;
    // The failed load's text survives the later successful load, as checked below, so equality
    // does not compare error texts.
    EXPECT_FALSE(failed.LoadFromMemory(bytes, "GIF", "x"));
    ASSERT_TRUE(failed.LoadFromMemory(bytes, "bmp", "x"));
    EXPECT_EQ(failed, kept);
    EXPECT_FALSE(failed.ErrorText().empty());

    // Clearing empties the picture but keeps the flag for the next load.
    kept.Clear();
    EXPECT_TRUE(kept.IsEmpty());
    EXPECT_EQ(kept.RawSize(), 0u);
    EXPECT_TRUE(kept.KeepRaw());
}

TEST(PictureImageTest, LoadFromFileDecodesAndKeepsTheFile) {
    TempDir dir;
    std::vector<std::uint8_t> png = MakePng(1, 1, 8, 2, {{7, 8, 9}});
    WriteWholeFile(dir.File("logo.png"), png);

    CPictureImage picture;
    picture.SetKeepRaw(true);
    // The mixed-case "Png" is accepted, and Type reports it as "PNG".
    ASSERT_TRUE(picture.LoadFromFile(dir.File("logo.png"), "Png")) << picture.ErrorText();
    EXPECT_EQ(picture.Type(), "PNG");
    EXPECT_EQ(ColorAt(picture, 0, 0), (Rgb{7, 8, 9}));
    EXPECT_EQ(std::vector<std::uint8_t>(picture.RawBytes().begin(), picture.RawBytes().end()), png);

    // A picture that is not what its type says names the file.
    EXPECT_FALSE(picture.LoadFromFile(dir.File("logo.png"), "JPG"));
    EXPECT_EQ(picture.ErrorText(),
              "The file " + dir.File("logo.png") + " does not appear to be a JPEG file.");
    EXPECT_TRUE(picture.IsEmpty());

    EXPECT_FALSE(picture.LoadFromFile(dir.File("missing.png"), "PNG"));
    // rfind from position 0 tests only that the text starts with this prefix. The error code is
    // searched for anywhere in the text.
    EXPECT_EQ(picture.ErrorText().rfind("Failed to open " + dir.File("missing.png") + ".", 0), 0u)
        << picture.ErrorText();
    EXPECT_NE(picture.ErrorText().find("(error: 0x00000002)"), std::string::npos) << picture.ErrorText();
}

} // namespace
