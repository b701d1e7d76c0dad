// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Largest picture file the program loads, and the most pixels a decoded picture
// may have. The wizard shows pictures a few hundred pixels wide; the caps keep
// a damaged or hostile file from asking for gigabytes.
inline constexpr std::uint64_t kMaxPictureFileSize = 64u << 20;
inline constexpr std::uint64_t kMaxPicturePixels = 50'000'000;

// One entry of a colour table, in the byte order of the pixels.
struct PictureColor {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
    bool operator==(const PictureColor&) const = default;
};

// A BMP, JPG or PNG picture decoded into a device-independent bitmap: rows
// bottom-up, each row padded to a multiple of 4 bytes, 8, 24 or 32 bits per
// pixel in blue-green-red(-alpha) order. 8-bit pictures index a 256-entry colour
// table (a grey ramp for grey JPEG and PNG pictures). PNG pictures with an alpha
// channel have 32 bits per pixel and colour channels premultiplied by alpha.
//
// With the keep-raw flag set before loading, the picture also keeps the file's
// bytes and type so that they can be written into a new executable unchanged.
// Drawing is the user interface's business; this class only decodes.
class CPictureImage {
public:
    // Empties the picture; the keep-raw flag and the error text stay.
    void Clear();

    // Loads a picture file of `type` ("BMP", "JPG" or "PNG", any case). False on
    // failure, with the text in Error() and the picture empty.
    bool LoadFromFile(const std::string& path, std::string_view type);
    // Decodes picture bytes held in memory. `name` stands for the bytes in
    // messages (the file that holds them).
    bool LoadFromMemory(std::span<const std::uint8_t> bytes, std::string_view type, const std::string& name);

    bool IsEmpty() const { return m_pixels.empty(); }
    std::uint32_t Width() const { return m_width; }
    std::uint32_t Height() const { return m_height; }
    std::uint32_t BitsPerPixel() const { return m_bitsPerPixel; }
    // Bytes per row, a multiple of 4.
    std::size_t Stride() const { return m_stride; }
    // Height() rows of Stride() bytes, the bottom row first.
    std::span<const std::uint8_t> Pixels() const { return m_pixels; }
    // 256 entries for 8-bit pictures, none otherwise.
    std::span<const PictureColor> ColorTable() const { return m_colors; }
    bool HasAlpha() const { return m_hasAlpha; }
    // "BMP", "JPG" or "PNG"; empty while the picture is empty.
    const std::string& Type() const { return m_type; }

    bool KeepRaw() const { return m_keepRaw; }
    void SetKeepRaw(bool keep) { m_keepRaw = keep; }
    // The file's bytes, kept by a successful load with the keep-raw flag set.
    std::span<const std::uint8_t> RawBytes() const { return m_raw; }
    std::size_t RawSize() const { return m_raw.size(); }

    const CErrorInfo& Error() const { return m_error; }
    const std::string& ErrorText() const { return m_error.Text; }

    // Equal pictures: the same pixels, facts, type, raw bytes and keep-raw flag
    // (the text of an earlier failure does not count).
    bool operator==(const CPictureImage& other) const;

private:
    bool Decode(std::span<const std::uint8_t> bytes, const std::string& type, const std::string& name);
    bool Fail();

    CErrorInfo m_error;
    std::vector<std::uint8_t> m_pixels;
    std::vector<PictureColor> m_colors;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_bitsPerPixel = 0;
    std::size_t m_stride = 0;
    bool m_hasAlpha = false;
    std::string m_type;
    std::vector<std::uint8_t> m_raw;
    bool m_keepRaw = false;
};
