// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/sourceformat.h"

#include "core/image/imagetrailer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

bool HasTrailer(std::span<const std::uint8_t> tail, std::uint64_t fileSize) {
    // The file-size check keeps the subtraction below from wrapping for files shorter than a
    // trailer.
    if (tail.size() != ImageTrailer::kSize || fileSize < ImageTrailer::kSize) {
        return false;
    }
    const ImageTrailer trailer = ImageTrailer::FromBytes(tail.first<ImageTrailer::kSize>());
    if (trailer.Signature != ImageTrailer::kSignature || trailer.Kind < kImageUncompressed ||
        trailer.Kind > kImageSelfExtracting) {
        return false;
    }
    // A newer trailer version is accepted without checking its regions, because its layout may
    // differ. The image reader then reports the version itself.
    return trailer.Version > ImageTrailer::kVersion || trailer.RegionsWithin(fileSize - ImageTrailer::kSize);
}

// A bzip2 stream header ("BZh" and the block size digit) followed by the magic of
// a block or of the end of an empty stream.
bool IsBzip2(std::span<const std::uint8_t> head) {
    // Ten bytes are the four-byte header plus a six-byte magic.
    if (head.size() < 10 || !StartsWith(head, {'B', 'Z', 'h'}) || head[3] < '1' || head[3] > '9') {
        return false;
    }
    const std::span<const std::uint8_t> magic = head.subspan(4);
    return StartsWith(magic, {0x31, 0x41, 0x59, 0x26, 0x53, 0x59}) ||
           StartsWith(magic, {0x17, 0x72, 0x45, 0x38, 0x50, 0x90});
}

// A zstd frame, or a skippable frame (magic 0x184D2A50 to 0x184D2A5F, stored
// little-endian) that a frame may follow.
bool IsZstd(std::span<const std::uint8_t> head) {
    if (StartsWith(head, {0x28, 0xB5, 0x2F, 0xFD})) {
        return true;
    }
    // Masking the first byte accepts 0x50 to 0x5F, which covers the sixteen skippable-frame
    // magics.
    return head.size() >= 4 && (head[0] & 0xF0) == 0x50 && head[1] == 0x2A && head[2] == 0x4D &&
           head[3] == 0x18;
}

} // namespace

SourceFormat SniffSourceFormat(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail,
                               std::uint64_t fileSize) {
    // The trailer is tested first because a compressed image file of this program also begins with
    // a bzip2 signature.
    if (HasTrailer(tail, fileSize)) {
        return SourceFormat::Container;
    }
    if (StartsWith(head, {0xFD, '7', 'z', 'X', 'Z', 0x00})) {
        return SourceFormat::Xz;
    }
    // Deflate is the only method gzip defines.
    if (StartsWith(head, {0x1F, 0x8B, 0x08})) {
        return SourceFormat::Gzip;
    }
    if (IsZstd(head)) {
        return SourceFormat::Zstd;
    }
    if (IsBzip2(head)) {
        return SourceFormat::Bzip2;
    }
    // A local file header, or the end record of an archive without members.
    if (StartsWith(head, {'P', 'K', 0x03, 0x04}) || StartsWith(head, {'P', 'K', 0x05, 0x06})) {
        return SourceFormat::Zip;
    }
    return SourceFormat::Raw;
}

int ProbeSourceFormat(platform::File& file, const std::string& path, SourceFormat& format,
                      CErrorInfo& error) {
    // Raw is set before any failure, so on error the caller still sees a defined format.
    format = SourceFormat::Raw;
    const std::int64_t size = file.Size();
    if (size < 0) {
        error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::GetFileSizeFailed, path);
        return -2;
    }
    std::array<std::uint8_t, kSniffHeadSize> head{};
    std::array<std::uint8_t, ImageTrailer::kSize> tail{};
    const std::int64_t headBytes = file.ReadAt(0, head.data(), head.size());
    std::int64_t tailBytes = 0;
    // Files shorter than a trailer skip the tail read. tailBytes stays 0, giving an empty tail
    // that HasTrailer rejects.
    if (headBytes >= 0 && static_cast<std::uint64_t>(size) >= tail.size()) {
        tailBytes = file.ReadAt(static_cast<std::uint64_t>(size) - tail.size(), tail.data(), tail.size());
    }
    if (headBytes < 0 || tailBytes < 0) {
        error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::ReadFromFailed, path);
        return -1;
    }
    // Short reads shrink the spans. A head shorter than a magic simply fails StartsWith, and a
    // tail under 164 bytes cannot hold a trailer.
    format = SniffSourceFormat(std::span(head.data(), static_cast<std::size_t>(headBytes)),
                               std::span(tail.data(), static_cast<std::size_t>(tailBytes)),
                               static_cast<std::uint64_t>(size));
    return 0;
}

bool IsCompressedSource(SourceFormat format) {
    // Zip counts as compressed, so its member is decoded on the way to the disk.
    return format != SourceFormat::Raw && format != SourceFormat::Container;
}

std::string_view SourceFormatName(SourceFormat format) {
    switch (format) {
    case SourceFormat::Xz:
        return "xz";
    case SourceFormat::Gzip:
        return "gzip";
    case SourceFormat::Zstd:
        return "zstd";
    case SourceFormat::Bzip2:
        return "bzip2";
    case SourceFormat::Zip:
        return "zip";
    case SourceFormat::Raw:
    case SourceFormat::Container:
        break;
    }
    // Raw and Container have no user-facing format name, so they yield an empty view.
    return {};
}

bool IsDiskImageName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A name without a dot, or whose last dot sits in a directory part such as "v1.2/disk", has no
    // extension. A trailing dot gives an empty extension, which matches nothing.
    if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) {
        return false;
    }
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::string_view kExtensions[] = {"img", "iso", "raw", "dd", "ima", "vfd"};
    return std::find(std::begin(kExtensions), std::end(kExtensions), extension) != std::end(kExtensions);
}
