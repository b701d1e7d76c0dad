// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// The three FAT file systems the boot disk creator writes, numbered by the
// width of their FAT entries.
enum class FatKind : std::uint8_t { Fat12 = 12, Fat16 = 16, Fat32 = 32 };

inline unsigned FatBits(FatKind kind) {
    return static_cast<unsigned>(kind);
}

// The kind a partition type byte stands for: 0x01 FAT12; 0x04, 0x06, 0x0E, 0x1E
// FAT16; 0x0B, 0x0C, 0x1B, 0x1C FAT32; nothing for any other type.
std::optional<FatKind> FatKindOfPartitionType(std::uint8_t type);

// The type byte a new partition of that kind gets before it is made LBA:
// 0x01, 0x0E or 0x0C.
std::uint8_t PartitionTypeOfFatKind(FatKind kind);

// "FAT12", "FAT16" or "FAT32".
const char* FatKindName(FatKind kind);
