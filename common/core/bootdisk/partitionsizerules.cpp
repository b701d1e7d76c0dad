// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bootdisk/partitionsizerules.h"

#include "core/bootdisk/bootdiskmessages.h"

#include <algorithm>

namespace {

// Tracks are counted in 512-byte sectors whatever the drive's sector size; only the disk size uses
// bytesPerSector.
constexpr std::uint64_t kSectorBytes = 512;
constexpr std::uint64_t kSmallestPartition = 4 * kMebibyte;

} // namespace

PartitionSizeRules::PartitionSizeRules(std::uint32_t bytesPerSector, std::uint64_t totalSectors,
                                       std::uint32_t sectorsPerTrack, std::uint32_t heads)
    : m_diskBytes(std::uint64_t{bytesPerSector} * totalSectors), m_track(sectorsPerTrack * kSectorBytes),
      m_cylinder(m_track * heads) {}

std::uint64_t PartitionSizeRules::Minimum() const {
    if (m_cylinder == 0) {
        return 0;
    }
    // Example: with 63 sectors and 255 heads, the track is 32256 and the cylinder 8225280 bytes.
    // One cylinder less the track (8193024) is already over 4 MiB, so it is the minimum.
    if (m_cylinder - m_track >= kSmallestPartition) {
        return m_cylinder - m_track;
    }
    // The division truncates, so this is the whole cylinders that fit in 4 MiB. Example: with 32
    // sectors and 2 heads, the cylinder is 32768, giving 128 cylinders: 4194304 - 16384 = 4177920.
    return kSmallestPartition / m_cylinder * m_cylinder - m_track;
}

std::uint64_t PartitionSizeRules::Maximum() const {
    // A disk no larger than one track gives 0 instead of wrapping around.
    return m_diskBytes > m_track ? m_diskBytes - m_track : 0;
}

std::uint64_t PartitionSizeRules::ExactSize(std::uint64_t mib) const {
    if (m_cylinder == 0) {
        return 0;
    }
    mib = std::max(mib, WholeMib(Minimum()));
    mib = std::min(mib, WholeMib(Maximum()));
    // Cut down to whole cylinders. Example: 100 MiB with 8225280-byte cylinders gives 12
    // cylinders, 98703360 - 32256 = 98671104 bytes.
    std::uint64_t cylinders = mib * kMebibyte / m_cylinder;
    // The maximum in whole MiB may round up past the end of the disk: the
    // partition then takes the whole cylinders that are there.
    cylinders = std::min(cylinders, m_diskBytes / m_cylinder);
    if (cylinders == 0 || cylinders * m_cylinder <= m_track) {
        return 0;
    }
    return cylinders * m_cylinder - m_track;
}

std::optional<FileSystemLimit> FileSystemLimitFor(FatKind chosen, std::uint64_t sizeMb) {
    switch (chosen) {
    case FatKind::Fat12:
        // Limits: FAT12 takes up to 16 MB and suggests FAT32 above 256 MB. FAT16 takes 16 to 2048
        // MB inclusive. FAT32 at 16 MB or less suggests FAT12, and from 17 to 31 MB suggests
        // FAT16.
        if (sizeMb > 256) {
            return FileSystemLimit{kMsgFat12TooLargeUseFat32, FatKind::Fat32};
        }
        if (sizeMb > 16) {
            return FileSystemLimit{kMsgFat12TooLargeUseFat16, FatKind::Fat16};
        }
        break;
    case FatKind::Fat16:
        if (sizeMb < 16) {
            return FileSystemLimit{kMsgFat16TooSmall, FatKind::Fat12};
        }
        if (sizeMb > 2048) {
            return FileSystemLimit{kMsgFat16TooLarge, FatKind::Fat32};
        }
        break;
    case FatKind::Fat32:
        if (sizeMb <= 16) {
            return FileSystemLimit{kMsgFat32TooSmallUseFat12, FatKind::Fat12};
        }
        if (sizeMb < 32) {
            return FileSystemLimit{kMsgFat32TooSmallUseFat16, FatKind::Fat16};
        }
        break;
    }
    return std::nullopt;
}

FatKind DefaultFatKind(std::uint64_t maximumBytes) {
    return maximumBytes >= 16 * kMebibyte ? FatKind::Fat16 : FatKind::Fat12;
}
