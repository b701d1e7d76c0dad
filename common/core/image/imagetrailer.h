// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Image file kinds; the kind of a container file is stored in its trailer.
enum ImageKind : std::uint8_t {
    kImageRaw = 0,
    kImageUncompressed = 1,
    kImageCompressed = 2,
    kImageSelfExtracting = 3,
};

// A byte range of the file: [start, end). Regions that were not written are 0, 0.
struct FileRegion {
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    std::uint64_t Length() const { return end > start ? end - start : 0; }
    bool Empty() const { return start == 0 && end == 0; }
    bool operator==(const FileRegion&) const = default;
};

// The last 164 bytes of every container file (kinds 1 to 3): where the stub, the
// data region and each XML section lie, the kind, the format version and the
// signature. Integers are little-endian; offsets are absolute.
struct ImageTrailer {
    static constexpr std::size_t kSize = 164;
    static constexpr std::uint16_t kSignature = 0xBB66;
    static constexpr std::uint8_t kVersion = 3;

    FileRegion Stub;
    FileRegion Data;
    FileRegion DriveInfo;
    FileRegion PartitionInfo;
    FileRegion FileInfo;
    FileRegion SelfExeSettings;
    std::array<std::uint8_t, 64> Reserved{};
    std::uint8_t Kind = 0;
    std::uint8_t Version = kVersion;
    std::uint16_t Signature = 0;

    // Clears every offset and the reserved bytes and sets the current version;
    // keeps the kind and the signature.
    void ResetOffsets();

    std::array<std::uint8_t, kSize> ToBytes() const;
    static ImageTrailer FromBytes(std::span<const std::uint8_t, kSize> bytes);

    // Every region lies inside the first `limit` bytes and none ends before it starts.
    bool RegionsWithin(std::uint64_t limit) const;
    // Two regions share a byte (regions of no length share none; the stub and
    // the wizard settings count for a self-extracting file only).
    bool RegionsOverlap() const;
    // After the data region come the sections in their order, each where the
    // one before ends, and the trailer at `trailerStart` right after the last;
    // a self-extracting file may hold up to `pictureRoom` bytes (its pictures)
    // between FILEINFO and SELFEXESETTINGS. A file laid out so holds nothing
    // after its data that a rewrite of its sections would not write again.
    bool SectionsFollowData(std::uint64_t trailerStart, std::uint64_t pictureRoom) const;

    bool operator==(const ImageTrailer&) const = default;
};
