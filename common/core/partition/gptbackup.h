// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/partition/partitiontable.h"

#include <cstdint>
#include <functional>
#include <span>

// Writes `data` at byte `offset` of a disk: 0 or the errno value.
using DiskWriter = std::function<int(std::uint64_t offset, std::span<const std::uint8_t> data)>;

enum class GptBackupResult {
    NoTable,      // no valid primary GUID partition table at sector 1: nothing done
    AlreadyRight, // the backup is at the disk's end and matches the primary table
    Rebuilt,      // the backup has been written at the end and the primary header updated
    NoRoom,       // a partition lies where the backup would have to go: nothing done
    Failed,       // a read or write failed (`error`); the disk may be changed
};

// Puts the backup of the primary GUID partition table where a disk of
// `diskSectors` sectors needs it: the entries just before the last sector, the
// header in it, as partitioning tools do when a disk image lands on a disk of
// another size (or when only the used sectors of an image were written). The
// primary header then names that backup and the last usable sector before it,
// with its checksum renewed.
GptBackupResult MendGptBackup(const DiskReader& read, const DiskWriter& write, std::uint32_t sectorSize,
                              std::uint64_t diskSectors, int& error);
