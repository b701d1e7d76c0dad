// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/imagetrailer.h"

#include "core/util/bytes.h"

#include <algorithm>

void ImageTrailer::ResetOffsets() {
    Stub = Data = DriveInfo = PartitionInfo = FileInfo = SelfExeSettings = FileRegion();
    Reserved.fill(0);
    Version = kVersion;
}

std::array<std::uint8_t, ImageTrailer::kSize> ImageTrailer::ToBytes() const {
    std::array<std::uint8_t, kSize> bytes{};
    std::uint8_t* p = bytes.data();
    for (const FileRegion* region : {&Stub, &Data, &DriveInfo, &PartitionInfo, &FileInfo, &SelfExeSettings}) {
        PutLe64(p, region->start);
        PutLe64(p + 8, region->end);
        p += 16;
    }
    std::copy(Reserved.begin(), Reserved.end(), bytes.begin() + 96);
    bytes[160] = Kind;
    bytes[161] = Version;
    PutLe16(bytes.data() + 162, Signature);
    return bytes;
}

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

bool ImageTrailer::RegionsWithin(std::uint64_t limit) const {
    for (const FileRegion* region : {&Stub, &Data, &DriveInfo, &PartitionInfo, &FileInfo, &SelfExeSettings}) {
        if (region->end < region->start || region->end > limit) {
            return false;
        }
    }
    return true;
}
