// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/fat/fatkind.h"

#include <cstdint>
#include <optional>

inline constexpr std::uint32_t kFatSectorBytes = 512;
inline constexpr std::uint32_t kDirectoryEntryBytes = 32;

// Where a FAT file system made by the boot disk creator keeps its parts.
// Sector numbers are absolute on the disk unless said otherwise.
//
// FAT12/16: 8 reserved sectors (the boot sector first), two FATs, a root
// directory of 512 entries (32 sectors), then the data clusters.
// FAT32: 38 reserved sectors (boot sector, FSInfo at 1, second boot code
// sector at 2, their copies from 6 on), two FATs, then the data clusters; the
// root directory is cluster 2, one cluster long.
struct FatLayout {
    FatKind kind = FatKind::Fat16;
    std::uint64_t partitionSector = 0; // the partition's first sector
    std::uint32_t totalSectors = 0;    // sectors the file system covers (BPB)
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t reservedSectors = 0;
    std::uint32_t fatSectors = 0;   // one FAT
    std::uint32_t rootEntries = 0;  // 0 for FAT32
    std::uint32_t clusterCount = 0; // data clusters, numbered from 2

    std::uint32_t RootDirectorySectors() const {
        return rootEntries * kDirectoryEntryBytes / kFatSectorBytes;
    }
    std::uint32_t ClusterBytes() const { return sectorsPerCluster * kFatSectorBytes; }
    std::uint64_t FirstFatSector() const { return partitionSector + reservedSectors; }
    std::uint64_t SecondFatSector() const { return FirstFatSector() + fatSectors; }
    // FAT12/16: the first sector of the fixed root directory; FAT32: the first
    // sector of cluster 2.
    std::uint64_t RootDirectorySector() const { return SecondFatSector() + fatSectors; }
    std::uint64_t FirstDataSector() const { return RootDirectorySector() + RootDirectorySectors(); }
    // The cluster the root directory is reached by: 1 stands for the fixed
    // root area of FAT12/16, FAT32 keeps it in cluster 2.
    std::uint32_t DirectoryCluster() const { return kind == FatKind::Fat32 ? 2 : 1; }
    // Sectors of the root directory (FAT32: its one cluster).
    std::uint32_t DirectorySectors() const {
        return kind == FatKind::Fat32 ? sectorsPerCluster : RootDirectorySectors();
    }
    std::uint32_t LastCluster() const { return clusterCount + 1; }
    // Byte offset on the disk of a cluster; DirectoryCluster() gives the root
    // directory.
    std::uint64_t ClusterOffset(std::uint32_t cluster) const;

    bool operator==(const FatLayout&) const = default;
};

// The layout of a `kind` file system on the partition that starts at byte
// `startOffset` and is `length` bytes long (both whole sectors). The cluster
// size follows the length; the FAT is sized from the partition's sector count.
// Nothing when the kind has no cluster size for that length (FAT12 above
// 16 MiB, FAT16 above 2 GiB, FAT32 above 32 GiB) or the partition is too small
// to hold the file system.
//
// Where a FAT12 or FAT16 partition would hold more clusters than the kind can
// number (4084 and 65524: more are taken for the next larger kind by every
// reader), the file system ends after the last cluster it can number and the
// partition's last few sectors stay unused.
std::optional<FatLayout> ComputeFatLayout(FatKind kind, std::uint64_t startOffset, std::uint64_t length);

// FAT entries in one copy of the FAT.
std::uint32_t FatEntryCapacity(FatKind kind, std::uint32_t fatSectors);
