// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/driveinfo.h"

#include <cmath>

const char* DriveTypeText(std::uint32_t number) {
    // The order follows DriveTypeNumber, so the number is the index: 4, kDriveFloppy, gives
    // "Floppy Disk".
    static constexpr const char* kTexts[] = {kDriveTypeLocal,   kDriveTypeNetwork, kDriveTypeCdDvd,
                                             kDriveTypeRam,     kDriveTypeFloppy,  kDriveTypeRemovable,
                                             kDriveTypeUnknown, kDriveTypePhysical};
    // Numbers from 8 upward fall outside the eight entries and give the empty string, not a null
    // pointer.
    return number < std::size(kTexts) ? kTexts[number] : "";
}

std::uint64_t SectorsToProcess(const DriveInfo& info) {
    // Any nonzero IgnoreUnusedSpace selects SECTORSUSED.
    return info.IgnoreUnusedSpace ? info.SECTORSUSED : info.SECTORSTOTAL;
}

SectorRange RangeToProcess(const DriveInfo& info) {
    return {0, SectorsToProcess(info), info.BYTESPERSEC};
}

std::optional<std::uint32_t> FloppyTrackSize(std::uint64_t totalSectors) {
    // Counts of 2^32 or more get no value before the table is searched.
    if (totalSectors >> 32) {
        return std::nullopt;
    }
    struct Range {
        std::uint64_t above, below;
        std::uint32_t trackBytes;
    };
    static constexpr Range kRanges[] = {
        {700, 740, 4608},   {1420, 1460, 4608}, {1580, 1620, 5120},
        {2380, 2420, 7680}, {2860, 2900, 9216}, {3340, 3380, 10752},
    };
    for (const Range& range : kRanges) {
        // Both bounds are exclusive: 1440 lies inside (1420, 1460) and gives 4608, while exactly
        // 740 matches no range.
        if (totalSectors > range.above && totalSectors < range.below) {
            return range.trackBytes;
        }
    }
    return std::nullopt;
}

std::uint32_t DefaultBlockSize(std::uint64_t totalSectors, std::uint32_t bytesPerSector) {
    if (bytesPerSector == 0) {
        return 0;
    }
    // This is a thousandth of the drive in bytes. For example, 2,000,000 sectors of 512 bytes give
    // 1,024,000, which is below the cap, so 2000 sectors (1,024,000 bytes) are returned.
    double x = static_cast<double>(totalSectors) * static_cast<double>(bytesPerSector) * 0.001;
    if (x > 1048576.0) {
        return 1048576;
    }
    // floor drops a partial sector: 500 sectors of 512 bytes give 256 bytes, half a sector, which
    // floors to 0.
    auto sectors = static_cast<std::uint32_t>(std::floor(x / bytesPerSector));
    if (sectors == 0) {
        // Below 1000 sectors the rule gives no sector at all: move one sector at a
        // time. Such drives are tiny, so the cost of small blocks does not matter.
        sectors = 1;
    }
    return sectors * bytesPerSector;
}

std::uint32_t TransferBlockSize(const DriveInfo& info) {
    return info.BUFFERSIZE != 0 ? info.BUFFERSIZE : DefaultBlockSize(info.SECTORSTOTAL, info.BYTESPERSEC);
}
