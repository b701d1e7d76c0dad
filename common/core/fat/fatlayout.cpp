// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/fatlayout.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kMiB = 1048576;
constexpr std::uint64_t kGiB = 1024 * kMiB;

struct ClusterSizeRow {
    std::uint64_t upTo; // partition length in bytes, inclusive
    std::uint32_t sectorsPerCluster;
};

constexpr ClusterSizeRow kFat12Clusters[] = {{1474560, 1}, {8 * kMiB, 4}, {16 * kMiB, 8}};
constexpr ClusterSizeRow kFat16Clusters[] = {{32 * kMiB, 1},  {64 * kMiB, 2},   {128 * kMiB, 4},
                                             {256 * kMiB, 8}, {512 * kMiB, 16}, {1 * kGiB, 32},
                                             {2 * kGiB, 64}};
constexpr ClusterSizeRow kFat32Clusters[] = {{64 * kMiB, 1}, {128 * kMiB, 2}, {256 * kMiB, 4},
                                             {8 * kGiB, 8},  {16 * kGiB, 16}, {32 * kGiB, 32}};

// The most clusters a FAT12 or FAT16 file system numbers; readers take a file
// system with more for the next larger kind.
constexpr std::uint32_t kFat12MaxClusters = 4084;
constexpr std::uint32_t kFat16MaxClusters = 65524;
constexpr std::uint32_t kFat32MaxClusters = 0x0FFFFFF5;

template <std::size_t N>
std::uint32_t SectorsPerCluster(const ClusterSizeRow (&rows)[N], std::uint64_t length) {
    for (const ClusterSizeRow& row : rows) {
        if (length <= row.upTo) {
            return row.sectorsPerCluster;
        }
    }
    return 0;
}

std::uint32_t SectorsPerClusterFor(FatKind kind, std::uint64_t length) {
    switch (kind) {
    case FatKind::Fat12:
        return SectorsPerCluster(kFat12Clusters, length);
    case FatKind::Fat16:
        return SectorsPerCluster(kFat16Clusters, length);
    case FatKind::Fat32:
        break;
    }
    return SectorsPerCluster(kFat32Clusters, length);
}

// One FAT's sectors for `sectors` partition sectors: a sector of FAT entries
// for every started (sectors / sectors per cluster / entries per sector), with
// 4096 / bits entries per sector. Computed in integers: exactly the floor of
// the fraction plus one.
std::uint32_t FatSectorsFor(FatKind kind, std::uint64_t sectors, std::uint32_t sectorsPerCluster) {
    const std::uint64_t bits = FatBits(kind);
    return static_cast<std::uint32_t>(
        sectors * bits / (std::uint64_t{sectorsPerCluster} * kFatSectorBytes * 8) + 1);
}

} // namespace

std::uint32_t FatEntryCapacity(FatKind kind, std::uint32_t fatSectors) {
    return static_cast<std::uint32_t>(std::uint64_t{fatSectors} * kFatSectorBytes * 8 / FatBits(kind));
}

std::uint64_t FatLayout::ClusterOffset(std::uint32_t cluster) const {
    if (kind != FatKind::Fat32 && cluster == 1) {
        return RootDirectorySector() * kFatSectorBytes;
    }
    return (FirstDataSector() + std::uint64_t{cluster - 2} * sectorsPerCluster) * kFatSectorBytes;
}

std::optional<FatLayout> ComputeFatLayout(FatKind kind, std::uint64_t startOffset, std::uint64_t length) {
    if (startOffset % kFatSectorBytes != 0 || length % kFatSectorBytes != 0) {
        return std::nullopt;
    }
    FatLayout layout;
    layout.kind = kind;
    layout.partitionSector = startOffset / kFatSectorBytes;
    layout.sectorsPerCluster = SectorsPerClusterFor(kind, length);
    if (layout.sectorsPerCluster == 0) {
        return std::nullopt;
    }
    const std::uint64_t sectors = length / kFatSectorBytes;
    layout.totalSectors = static_cast<std::uint32_t>(sectors);
    layout.fatSectors = FatSectorsFor(kind, sectors, layout.sectorsPerCluster);
    if (kind == FatKind::Fat32) {
        layout.reservedSectors = 38;
        layout.rootEntries = 0;
    } else {
        layout.reservedSectors = 8;
        layout.rootEntries = 512;
    }
    const std::uint64_t overhead =
        std::uint64_t{layout.reservedSectors} + 2ull * layout.fatSectors + layout.RootDirectorySectors();
    if (sectors <= overhead) {
        return std::nullopt;
    }
    std::uint64_t clusters = (sectors - overhead) / layout.sectorsPerCluster;
    // Clusters 0 and 1 have entries but no data.
    const std::uint64_t numbered = std::min<std::uint64_t>(FatEntryCapacity(kind, layout.fatSectors) - 2,
                                                           kind == FatKind::Fat12   ? kFat12MaxClusters
                                                           : kind == FatKind::Fat16 ? kFat16MaxClusters
                                                                                    : kFat32MaxClusters);
    if (clusters > numbered) {
        // Readers count the clusters from the sector count: the file system
        // ends after the last cluster it can number.
        clusters = numbered;
        layout.totalSectors = static_cast<std::uint32_t>(overhead + clusters * layout.sectorsPerCluster);
    }
    // FAT32 keeps its root directory in cluster 2.
    if (clusters < (kind == FatKind::Fat32 ? 2u : 1u)) {
        return std::nullopt;
    }
    layout.clusterCount = static_cast<std::uint32_t>(clusters);
    return layout;
}
