// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The x86 boot code the boot disk creator writes: one block of fixed byte
// strings, assembled from the nasm sources in resources/boot and laid out in
// slots. Each slot holds the bytes that replace one region of a sector.

inline constexpr std::size_t kBootCodeTemplateSize = 5034;

struct BootCodeSlot {
    std::size_t offset; // in the template block
    std::size_t length;
};

// Sector 0, bytes 0-445: MBR code, disk signature and the two bytes before
// the partition table.
inline constexpr BootCodeSlot kMbrCodeSlot{0, 446};
// FAT12/16 boot sector bytes 62-509, written at format time (no system).
inline constexpr BootCodeSlot kFat1216FormatSlot{446, 448};
// FAT32 boot sector bytes 90-509 and the second boot code sector, at format time.
inline constexpr BootCodeSlot kFat32FormatSlot{894, 420};
inline constexpr BootCodeSlot kFat32FormatSecondSlot{1314, 512};
// FAT12/16 boot sector bytes 62-509 that start NTLDR, IBMBIO.COM/IBMDOS.COM, IO.SYS.
inline constexpr BootCodeSlot kFat1216NtldrSlot{1826, 448};
inline constexpr BootCodeSlot kFat1216IbmSlot{2274, 448};
inline constexpr BootCodeSlot kFat1216MsDosSlot{2722, 448};
// FAT32 boot sector bytes 90-509 and second sector that start NTLDR, IO.SYS.
inline constexpr BootCodeSlot kFat32NtldrSlot{3170, 420};
inline constexpr BootCodeSlot kFat32NtldrSecondSlot{3590, 512};
inline constexpr BootCodeSlot kFat32MsDosSlot{4102, 420};
inline constexpr BootCodeSlot kFat32MsDosSecondSlot{4522, 512};

// The whole block (generated at build time from the assembled sources).
std::span<const std::uint8_t, kBootCodeTemplateSize> BootCodeTemplates();

// The bytes of one slot.
inline std::span<const std::uint8_t> BootCodePiece(BootCodeSlot slot) {
    return BootCodeTemplates().subspan(slot.offset, slot.length);
}
