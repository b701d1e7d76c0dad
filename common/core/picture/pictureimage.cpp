// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/picture/pictureimage.h"

#include "core/picture/picturedecoders.h"
#include "platform/file.h"

#include <cerrno>
#include <tuple>

namespace {

// Only ASCII letters change and other bytes pass unchanged, so the type check accepts "bmp", "Jpg"
// and the like.
std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

} // namespace

std::size_t PictureStride(std::uint32_t width, std::uint32_t height, std::uint32_t bits) {
    // The product is taken in 64 bits so that width times height cannot wrap; 0 doubles as the
    // failure value, which the decoders report as a lack of memory.
    std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    if (pixels == 0 || pixels > kMaxPicturePixels) {
        return 0;
    }
    // Rounded up to whole 32-bit words: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes,
    // and width 100 at 1 bit gives 16 bytes.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4);
}

std::vector<PictureColor> GreyColorTable() {
    std::vector<PictureColor> colors(256);
    for (int i = 0; i < 256; ++i) {
        auto v = static_cast<std::uint8_t>(i);
        // Index i maps to blue, green and red all equal to i.
        colors[static_cast<std::size_t>(i)] = {v, v, v, 0};
    }
    return colors;
}

// Resets everything except m_keepRaw and m_error, so the choice to keep raw bytes survives reloads
// and a message set before Fail is not lost.
void CPictureImage::Clear() {
    m_pixels = {};
    m_colors = {};
    m_width = 0;
    m_height = 0;
    m_bitsPerPixel = 0;
    m_stride = 0;
    m_hasAlpha = false;
    m_type.clear();
    m_raw = {};
}

bool CPictureImage::operator==(const CPictureImage& other) const {
    auto value = [](const CPictureImage& p) {
        // Compares all image state including m_keepRaw; m_error takes no part.
        return std::tie(p.m_pixels, p.m_colors, p.m_width, p.m_height, p.m_bitsPerPixel, p.m_stride,
                        p.m_hasAlpha, p.m_type, p.m_raw, p.m_keepRaw);
    };
    return value(*this) == value(other);
}

// Empties the image, so every failed load leaves nothing of an earlier picture.
bool CPictureImage::Fail() {
    Clear();
    return false;
}

bool CPictureImage::LoadFromFile(const std::string& path, std::string_view type) {
    Clear();
    std::string upper = UpperCase(type);
    if (upper != "BMP" && upper != "JPG" && upper != "PNG") {
        m_error.SetError(0, Msg::PictureUnsupported, path);
        return Fail();
    }
    platform::File file;
    if (!file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
        m_error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::OpenFailed, path);
        return Fail();
    }
    std::int64_t size = file.Size();
    if (size < 0) {
        m_error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::ReadFromFailed, path);
        return Fail();
    }
    // The size is capped before the buffer is allocated, and the failure is reported as EFBIG.
    if (static_cast<std::uint64_t>(size) > kMaxPictureFileSize) {
        m_error.SetError(EFBIG, Msg::PictureNoMemoryFor, path);
        return Fail();
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::int64_t n = file.Read(bytes.data(), bytes.size());
    // A short read counts as a failure; the error code is 0 unless Read returned a negative value.
    if (n != size) {
        m_error.SetError(n < 0 ? static_cast<std::uint32_t>(file.LastError()) : 0, Msg::ReadFromFailed, path);
        return Fail();
    }
    if (!Decode(bytes, upper, path)) {
        return Fail();
    }
    // Moved only after a successful decode, so raw bytes are kept only for pictures that loaded.
    if (m_keepRaw) {
        m_raw = std::move(bytes);
    }
    return true;
}

bool CPictureImage::LoadFromMemory(std::span<const std::uint8_t> bytes, std::string_view type,
                                   const std::string& name) {
    Clear();
    std::string upper = UpperCase(type);
    if (upper != "BMP" && upper != "JPG" && upper != "PNG") {
        m_error.SetError(0, Msg::PictureUnsupported, name);
        return Fail();
    }
    if (bytes.size() > kMaxPictureFileSize) {
        m_error.SetError(EFBIG, Msg::PictureNoMemoryFor, name);
        return Fail();
    }
    if (!Decode(bytes, upper, name)) {
        return Fail();
    }
    if (m_keepRaw) {
        m_raw.assign(bytes.begin(), bytes.end());
    }
    return true;
}

bool CPictureImage::Decode(std::span<const std::uint8_t> bytes, const std::string& type,
                           const std::string& name) {
    DecodedPicture decoded;
    bool ok = false;
    // Any type other than BMP and JPG goes to the PNG decoder; both callers have already rejected
    // other type names.
    if (type == "BMP") {
        ok = DecodeBmp(bytes, name, decoded, m_error);
    } else if (type == "JPG") {
        ok = DecodeJpeg(bytes, name, decoded, m_error);
    } else {
        ok = DecodePng(bytes, name, decoded, m_error);
    }
    if (!ok) {
        return false;
    }
    // Members change only after decoding succeeded; on failure, the caller's Fail leaves them
    // cleared.
    m_pixels = std::move(decoded.pixels);
    m_colors = std::move(decoded.colors);
    m_width = decoded.width;
    m_height = decoded.height;
    m_bitsPerPixel = decoded.bitsPerPixel;
    m_stride = decoded.stride;
    m_hasAlpha = decoded.hasAlpha;
    m_type = type;
    return true;
}
