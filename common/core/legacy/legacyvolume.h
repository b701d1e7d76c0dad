// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/records/driveinfo.h"

#include <cstdint>
#include <span>

// Fills the volume facts of a floppy from its first sectors: a FAT boot sector
// gives label and serial number (the free bytes are the trailer's), an ext2
// superblock gives label and free space; anything else leaves name and file
// system empty, the serial 0 and the trailer's free bytes.
void DeriveLegacyVolumeFacts(std::span<const std::uint8_t> data, std::uint64_t trailerFreeBytes,
                             DriveInfo& info);
