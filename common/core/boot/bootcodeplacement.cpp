// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/boot/bootcodeplacement.h"

#include "core/boot/bootcodetemplates.h"
#include "core/util/bytes.h"

#include <algorithm>

namespace {

// Offsets within a FAT boot sector: the BPB bytes-per-sector field, the signature, and, for each
// FAT kind, its drive number byte and the start of its code area.
constexpr std::size_t kBytesPerSectorOffset = 11;
constexpr std::size_t kSignatureOffset = 510;
constexpr std::size_t kFat1216DriveOffset = 36;
constexpr std::size_t kFat1216CodeOffset = 62;
constexpr std::size_t kFat32FsInfoOffset = 48;
constexpr std::size_t kFat32BackupOffset = 50;
constexpr std::size_t kFat32DriveOffset = 64;
constexpr std::size_t kFat32CodeOffset = 90;
constexpr std::uint8_t kHardDisk = 0x80;

// Overwrites sector bytes from `at` with one slot's bytes. Slot and offset must fit within 512
// bytes: 62 + 448 and 90 + 420 both end at 510, so the signature is left intact.
void Copy(BootCodeSlot slot, std::span<std::uint8_t> sector, std::size_t at) {
    const auto piece = BootCodePiece(slot);
    std::copy(piece.begin(), piece.end(), sector.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

void PlaceMbrCode(SectorBytes sector0) {
    Copy(kMbrCodeSlot, sector0, 0);
}

// Both conditions must hold. A sector with any other bytes-per-sector value is refused even when
// it carries the signature.
bool IsUsableBootSector(ConstSectorBytes bootSector) {
    return GetLe16(bootSector.data() + kBytesPerSectorOffset) == kBootSectorSize &&
           bootSector[kSignatureOffset] == 0x55 && bootSector[kSignatureOffset + 1] == 0xAA;
}

void PlaceFat1216BootCode(SectorBytes bootSector, BootSystemFlags flags) {
    if (flags.nt) {
        Copy(kFat1216NtldrSlot, bootSector, kFat1216CodeOffset);
    } else if (flags.msDos) {
        Copy(kFat1216MsDosSlot, bootSector, kFat1216CodeOffset);
    } else if (flags.ibm) {
        Copy(kFat1216IbmSlot, bootSector, kFat1216CodeOffset);
    }
    bootSector[kFat1216DriveOffset] = kHardDisk;
}

void PlaceFat32BootCode(SectorBytes bootSector, SectorBytes secondSector, BootSystemFlags flags) {
    // PC DOS has no FAT32 loader; without the NT flag the MS-DOS code goes in.
    const BootCodeSlot code = flags.nt ? kFat32NtldrSlot : kFat32MsDosSlot;
    const BootCodeSlot second = flags.nt ? kFat32NtldrSecondSlot : kFat32MsDosSecondSlot;
    Copy(code, bootSector, kFat32CodeOffset);
    bootSector[kFat32DriveOffset] = kHardDisk;
    // The second sector is overwritten whole, because its slot is 512 bytes placed at offset 0.
    Copy(second, secondSector, 0);
}

Fat32BootCodeSectors Fat32BootCodeLocations(ConstSectorBytes bootSector) {
    // With BPB_FSInfo equal to 1, the second code sector is sector 2; with any other value it is
    // sector 1. For example, FSInfo 1 and BkBootSec 6 give {2, 6, 8}.
    const std::uint32_t afterBoot = GetLe16(bootSector.data() + kFat32FsInfoOffset) == 1 ? 2 : 1;
    const std::uint32_t backup = GetLe16(bootSector.data() + kFat32BackupOffset);
    return {afterBoot, backup, backup + afterBoot};
}
