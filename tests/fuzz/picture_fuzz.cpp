// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of self-extracting image files, decoded from memory as the
// embedded section's reader hands them over. A decoded picture must be a
// whole bitmap of the promised shape.
#include "fuzzsupport.h"

#include "core/picture/pictureimage.h"

namespace {

int LoadPicture(fuzz::Input bytes, const char* type) {
    CPictureImage picture;
    picture.SetKeepRaw(true);
    if (!picture.LoadFromMemory(bytes, type, "picture")) {
        FUZZ_CHECK(picture.IsEmpty() && picture.RawBytes().empty());
        FUZZ_CHECK(!picture.ErrorText().empty());
        return 0;
    }
    const std::uint32_t bits = picture.BitsPerPixel();
    FUZZ_CHECK(bits == 8 || bits == 24 || bits == 32);
    FUZZ_CHECK(picture.Width() > 0 && picture.Height() > 0);
    FUZZ_CHECK(static_cast<std::uint64_t>(picture.Width()) * picture.Height() <= kMaxPicturePixels);
    FUZZ_CHECK(picture.Stride() % 4 == 0);
    FUZZ_CHECK(picture.Stride() >= (static_cast<std::uint64_t>(picture.Width()) * bits + 7) / 8);
    FUZZ_CHECK(picture.Pixels().size() == picture.Stride() * picture.Height());
    FUZZ_CHECK(picture.ColorTable().size() == (bits == 8 ? 256u : 0u));
    FUZZ_CHECK(picture.HasAlpha() == (bits == 32 && std::string_view(type) == "PNG"));
    FUZZ_CHECK(picture.Type() == type);
    FUZZ_CHECK(picture.RawBytes().size() == bytes.size());
    return 0;
}

} // namespace

DRAVELON_FUZZ_TARGET(picture_bmp) {
    return LoadPicture({data, size}, "BMP");
}

DRAVELON_FUZZ_TARGET(picture_jpeg) {
    return LoadPicture({data, size}, "JPG");
}

DRAVELON_FUZZ_TARGET(picture_png) {
    return LoadPicture({data, size}, "PNG");
}
