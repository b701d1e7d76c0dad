// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Putting the boot code templates into sectors the way the boot disk
// creator's InstallBootCode does. Pure functions on sector buffers: reading
// and writing the sectors is the caller's business.

inline constexpr std::size_t kBootSectorSize = 512;

using SectorBytes = std::span<std::uint8_t, kBootSectorSize>;
using ConstSectorBytes = std::span<const std::uint8_t, kBootSectorSize>;

// Which system's boot files are installed (any combination, also none).
struct BootSystemFlags {
    bool nt = false;
    bool msDos = false;
    bool ibm = false;
};

// Sector 0: bytes 0-445 become the MBR template; the partition table and the
// signature stay.
void PlaceMbrCode(SectorBytes sector0);

// Whether a partition's first sector can take boot code: 512 bytes per sector
// in its BPB and the 55h AAh signature.
bool IsUsableBootSector(ConstSectorBytes bootSector);

// FAT12/16 boot sector: bytes 62-509 become the NTLDR template when the NT
// flag is set, else the IO.SYS template when the MS-DOS flag is set, else the
// IBMBIO.COM template when the IBM flag is set, else they stay; BS_DrvNum
// (byte 36) becomes 80h in every case.
void PlaceFat1216BootCode(SectorBytes bootSector, BootSystemFlags flags);

// FAT32 boot sector: bytes 90-509 become the NTLDR template when the NT flag
// is set and the IO.SYS template otherwise; BS_DrvNum (byte 64) becomes 80h.
// `secondSector` receives the matching second boot code sector.
void PlaceFat32BootCode(SectorBytes bootSector, SectorBytes secondSector, BootSystemFlags flags);

// Where a FAT32 volume's boot code sectors go, in sectors from the partition
// start: the second sector after the FSInfo sector when BPB_FSInfo is 1 (else
// right after the boot sector), and both again from BPB_BkBootSec on.
struct Fat32BootCodeSectors {
    std::uint32_t second;
    std::uint32_t backupBoot;
    std::uint32_t backupSecond;
};
Fat32BootCodeSectors Fat32BootCodeLocations(ConstSectorBytes bootSector);
