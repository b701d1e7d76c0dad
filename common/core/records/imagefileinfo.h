// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Facts about an image file itself, kept in its FILEINFO section: its
// description, how its data region is compressed, its sizes, the CRC-32 of its
// uncompressed data and when the data region was completed.
struct ImageFileInfo {
    std::string CompressionAlgorithm; // "bzip2", "RLE", or empty
    std::uint32_t CompressionLevel = 0;
    std::uint64_t CompressedSize = 0;
    float CompressionRatio = 0; // percent
    std::string Description;
    std::uint64_t UncompressedSize = 0;
    std::int64_t CreationTime = 0; // seconds since 1970 UTC
    std::uint32_t Crc32 = 0;

    bool IsRle() const { return CompressionAlgorithm == "RLE"; }
    bool operator==(const ImageFileInfo&) const = default;
};
