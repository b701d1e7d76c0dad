// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/fat/fatkind.h"

#include <cstdint>
#include <optional>

inline constexpr std::uint64_t kMebibyte = 1048576;

// The sizes a boot partition may have on one disk. The partition starts at the
// second track (sector = sectors per track) and ends on a cylinder boundary;
// track = sectors per track x 512 bytes, cylinder = track x heads.
class PartitionSizeRules {
public:
    PartitionSizeRules(std::uint32_t bytesPerSector, std::uint64_t totalSectors,
                       std::uint32_t sectorsPerTrack, std::uint32_t heads);

    std::uint64_t Track() const { return m_track; }
    std::uint64_t Cylinder() const { return m_cylinder; }
    // One cylinder less the first track, but at least as many whole cylinders
    // as make 4 MiB (less the first track).
    std::uint64_t Minimum() const;
    // The whole disk less the first track (0 when the disk is not even that large).
    std::uint64_t Maximum() const;
    // Whether the disk can hold a partition of the minimum size.
    bool DiskLargeEnough() const { return ExactSize(WholeMib(Minimum())) != 0; }

    // The exact size a request of `mib` MiB becomes: brought up to the minimum or
    // down to the maximum (each in whole MiB) when outside them, then cut to
    // whole cylinders less the first track, and never past the end of the disk.
    // 0 when the disk holds no such partition at all.
    std::uint64_t ExactSize(std::uint64_t mib) const;

    // Bytes in whole MiB, halves rounded up.
    static std::uint64_t WholeMib(std::uint64_t bytes) { return (bytes + kMebibyte / 2) / kMebibyte; }

private:
    std::uint64_t m_diskBytes;
    std::uint64_t m_track;
    std::uint64_t m_cylinder;
};

// The largest partition the wizard makes, in MB.
inline constexpr std::uint64_t kLargestPartitionMb = 32768;

// A file system choice that does not suit a partition size: the message that
// says so (a question whose Yes switches to `switchTo`).
struct FileSystemLimit {
    int message;
    FatKind switchTo;
};

// Checks a partition of `sizeMb` MB (the exact size in whole MiB) against the
// limits of the chosen kind: FAT12 up to 16 MB, FAT16 from 16 MB to 2048 MB,
// FAT32 from 32 MB. Nothing when the choice suits the size.
std::optional<FileSystemLimit> FileSystemLimitFor(FatKind chosen, std::uint64_t sizeMb);

// The file system the wizard proposes for a disk whose maximum partition is
// `maximumBytes`: FAT16 from 16 MiB on, FAT12 below.
FatKind DefaultFatKind(std::uint64_t maximumBytes);
