// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/imagetrailer.h"

#include "core/util/bytes.h"

#include <algorithm>

// Every region returns to a default FileRegion, the reserved bytes are zeroed and Version becomes
// kVersion. Kind and Signature keep their values.
void ImageTrailer::ResetOffsets() {
    Stub = Data = DriveInfo = PartitionInfo = FileInfo = SelfExeSettings = FileRegion();
    Reserved.fill(0);
    Version = kVersion;
}

std::array<std::uint8_t, ImageTrailer::kSize> ImageTrailer::ToBytes() const {
    std::array<std::uint8_t, kSize> bytes{};
    std::uint8_t* p = bytes.data();
    // There are six regions, in this order, of 16 bytes each: start then end, both as
    // little-endian 64-bit values. They fill bytes 0 to 95, so Data's start lies at byte 16.
    for (const FileRegion* region : {&Stub, &Data, &DriveInfo, &PartitionInfo, &FileInfo, &SelfExeSettings}) {
        PutLe64(p, region->start);
        PutLe64(p + 8, region->end);
        p += 16;
    }
    std::copy(Reserved.begin(), Reserved.end(), bytes.begin() + 96);
    // Kind sits at byte 160 and Version at 161, with Signature as little-endian 16 bits at 162 and
    // 163.
    bytes[160] = Kind;
    bytes[161] = Version;
    PutLe16(bytes.data() + 162, Signature);
    return bytes;
}

// The layout is read back in the same order. No value is checked here; the tests below judge the
// regions it yields.
ImageTrailer ImageTrailer::FromBytes(std::span<const std::uint8_t, kSize> bytes) {
    ImageTrailer trailer;
    const std::uint8_t* p = bytes.data();
    for (FileRegion* region : {&trailer.Stub, &trailer.Data, &trailer.DriveInfo, &trailer.PartitionInfo,
                               &trailer.FileInfo, &trailer.SelfExeSettings}) {
        region->start = GetLe64(p);
        region->end = GetLe64(p + 8);
        p += 16;
    }
    std::copy(bytes.begin() + 96, bytes.begin() + 160, trailer.Reserved.begin());
    trailer.Kind = bytes[160];
    trailer.Version = bytes[161];
    trailer.Signature = GetLe16(bytes.data() + 162);
    return trailer;
}

bool ImageTrailer::RegionsOverlap() const {
    // Only a self-extracting file has a stub and wizard settings; what the
    // trailer of another kind says of them is never read.
    const bool exe = Kind == kImageSelfExtracting;
    const FileRegion none;
    const std::array<const FileRegion*, 6> regions = {
        exe ? &Stub : &none, &Data, &DriveInfo, &PartitionInfo, &FileInfo, exe ? &SelfExeSettings : &none};
    for (std::size_t i = 0; i < regions.size(); ++i) {
        for (std::size_t j = i + 1; j < regions.size(); ++j) {
            const FileRegion& a = *regions[i];
            const FileRegion& b = *regions[j];
            // Empty regions never count. The ranges are half-open, so [0,10) and [10,20) do not
            // overlap, because 10 < 10 is false.
            if (a.Length() > 0 && b.Length() > 0 && a.start < b.end && b.start < a.end) {
                return true;
            }
        }
    }
    return false;
}

bool ImageTrailer::SectionsFollowData(std::uint64_t trailerStart, std::uint64_t pictureRoom) const {
    // The sections must sit back to back after the data, each starting exactly where the one
    // before it ends.
    if (DriveInfo.start != Data.end || PartitionInfo.start != DriveInfo.end ||
        FileInfo.start != PartitionInfo.end) {
        return false;
    }
    if (Kind != kImageSelfExtracting) {
        return FileInfo.end == trailerStart;
    }
    // A self-extracting file may leave up to pictureRoom bytes between FileInfo and the settings.
    // With FileInfo ending at 1000, settings starting at 1200 and a pictureRoom of 256, the gap of
    // 200 passes. The first test keeps the subtraction from wrapping.
    return SelfExeSettings.start >= FileInfo.end && SelfExeSettings.start - FileInfo.end <= pictureRoom &&
           SelfExeSettings.end == trailerStart;
}

bool ImageTrailer::RegionsWithin(std::uint64_t limit) const {
    for (const FileRegion* region : {&Stub, &Data, &DriveInfo, &PartitionInfo, &FileInfo, &SelfExeSettings}) {
        // This covers all six regions, whatever the kind.
        if (region->end < region->start || region->end > limit) {
            return false;
        }
    }
    return true;
}
