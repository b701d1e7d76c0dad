// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/diskgeometry.h"

#include "core/records/driveinfo.h"

namespace {

struct GeometryRule {
    std::uint32_t divisor;
    std::uint32_t sectorsPerTrack;
    std::uint32_t heads;
};

// Rules are tried in order, so 1024 sectors take 32/16 from the 512 rule. A count of 768,
// divisible by 256 but not 512, gets 32/8.
constexpr GeometryRule kRules[] = {
    {512, 32, 16}, {256, 32, 8}, {1008, 63, 16}, {480, 32, 15}, {320, 32, 10},
};

constexpr std::uint32_t kDefaultSectorsPerTrack = 63;
constexpr std::uint32_t kDefaultHeads = 255;
constexpr std::uint32_t kSectorBytes = 512;

} // namespace

DiskGeometry GuessDiskGeometry(std::uint64_t totalSectors) {
    for (const GeometryRule& rule : kRules) {
        if (totalSectors % rule.divisor == 0) {
            return {rule.sectorsPerTrack, rule.heads, false, 0};
        }
    }
    const std::uint64_t cylinderSectors = std::uint64_t{kDefaultSectorsPerTrack} * kDefaultHeads;
    // A default cylinder is 63 × 255 = 16065 sectors. A 16066-sector disk fits no rule and leaves
    // 1 sector, 512 inaccessible bytes.
    return {kDefaultSectorsPerTrack, kDefaultHeads, true, totalSectors % cylinderSectors * kSectorBytes};
}

DiskGeometry GuessGeometry(DriveInfo& info) {
    // Only the two geometry fields are stored in info. The defaulted flag and the inaccessible
    // bytes reach the caller only through the returned value.
    const DiskGeometry geometry = GuessDiskGeometry(info.SECTORSTOTAL);
    info.GeomSectorsPerTrack = geometry.sectorsPerTrack;
    info.GeomHeads = geometry.heads;
    return geometry;
}
