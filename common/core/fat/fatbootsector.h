// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/fat/fatlayout.h"

#include <array>
#include <cstdint>

using FatSector = std::array<std::uint8_t, kFatSectorBytes>;

// What a boot sector tells besides the layout.
struct BootSectorFacts {
    std::uint32_t sectorsPerTrack = 0;
    std::uint32_t heads = 0;
    std::uint32_t hiddenSectors = 0; // sectors in front of the partition
    std::uint32_t serial = 0;        // volume serial number
};

// The volume label of every boot disk, padded to 11 characters.
inline constexpr char kBootDiskLabel[] = "BOOT DISK  ";

// The boot sector of a fresh file system: jump, OEM name "DRAVELON", the BIOS
// parameter block of the layout, the extended fields (drive 80h, signature 29h,
// serial, label, file system type) and the boot code the format installs,
// which only tells that the disk holds no system.
FatSector BuildBootSector(const FatLayout& layout, const BootSectorFacts& facts);

// FAT32's FSInfo sector with a free cluster count and the cluster to search
// from (0xFFFFFFFF for either: not known).
FatSector BuildFsInfoSector(std::uint32_t freeClusters, std::uint32_t nextFree);

// FAT32's second boot code sector as the format installs it.
FatSector BuildFormatSecondBootSector();

// FAT32 sectors of the boot region, from the partition start.
inline constexpr std::uint32_t kFsInfoSector = 1;
inline constexpr std::uint32_t kSecondBootSector = 2;
inline constexpr std::uint32_t kBackupBootSector = 6;
inline constexpr std::uint32_t kBackupFsInfoSector = 7;
inline constexpr std::uint32_t kBackupSecondBootSector = 8;
