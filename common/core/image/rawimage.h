// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/records/driveinfo.h"
#include "core/records/partitioninfo.h"

#include <cstdint>
#include <span>

// How many leading bytes of a raw image its drive facts are derived from.
inline constexpr std::size_t kRawProbeSize = 1536;

// Derives the drive facts of a raw sector dump from its size and its first bytes
// (shorter heads count as zero-filled): a floppy disk when the size is one of a
// floppy format's, a whole disk when sector 0 holds a plausible MBR, an unknown
// disk otherwise; volume facts from a FAT, NTFS or ext2 boot area.
void DetectRawImage(std::uint64_t fileSize, std::span<const std::uint8_t> head, DriveInfo& info,
                    PartitionList& partitions);

// The default block size for a raw image of `bytes` bytes: a thousandth of it in
// whole 512-byte sectors, at most 1 MiB, at least one sector.
std::uint32_t RawImageBlockSize(std::uint64_t bytes);
