// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

struct DriveInfo;

// The cylinder/head/sector geometry a USB drive is given for its partition
// table and boot sector. USB drives report none; it is guessed from the total
// sector count, so that the disk ends on a cylinder boundary where possible.
struct DiskGeometry {
    std::uint32_t sectorsPerTrack = 0;
    std::uint32_t heads = 0;
    // True when no rule fitted and the default of 255 heads and 63 sectors per
    // track was taken: the disk's last sectors then lie past the last whole
    // cylinder and stay unused.
    bool defaulted = false;
    // Bytes past the last whole cylinder of the default geometry (only when
    // `defaulted`).
    std::uint64_t inaccessibleBytes = 0;
};

// Guesses the geometry of a disk of `totalSectors` sectors (the first rule that
// fits wins): multiples of 512 sectors get 32 sectors per track and 16 heads;
// of 256, 32 and 8; of 1008, 63 and 16; of 480, 32 and 15; of 320, 32 and 10;
// any other count 63 and 255.
DiskGeometry GuessDiskGeometry(std::uint64_t totalSectors);

// Guesses from SECTORSTOTAL and stores the result in GeomSectorsPerTrack and
// GeomHeads. The caller tells the user when the result is defaulted.
DiskGeometry GuessGeometry(DriveInfo& info);
