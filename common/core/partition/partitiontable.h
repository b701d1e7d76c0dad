// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/messageid.h"
#include "core/partition/drivelayout.h"

#include <cstdint>
#include <functional>
#include <span>

// Reads `out.size()` bytes at byte `offset` of a disk; 0 or the errno value of
// the failure (EIO for a short read).
using DiskReader = std::function<int(std::uint64_t offset, std::span<std::uint8_t> out)>;

// What reading a partition table found besides the entries.
struct TableCondition {
    bool hasTable = false; // a master boot record or a GUID partition table was found
    // A table that cannot be trusted to tell where the data on the disk ends
    // (entries past the end of the disk, overlapping entries, a chain of extended
    // boot records that loops, breaks off or does not fit): the entries read are
    // kept, and `problem` names the message that explains it.
    bool damaged = false;
    Msg problem = Msg::None;
    std::uint32_t errorCode = 0; // errno of a failed read inside the chain
};

// Reads the partition table of a whole disk of `diskBytes` bytes whose sectors
// have `sectorSize` bytes into `layout`: the master boot record and the chain of
// extended boot records, or a GUID partition table (through its backup copy
// when the primary one is damaged). Every loop is bounded by the room of the
// layout. A disk without a table gives an empty layout. Returns 0, or the errno
// value when the first sector cannot be read (then `layout` is empty).
int ReadPartitionTable(const DiskReader& read, std::uint32_t sectorSize, std::uint64_t diskBytes,
                       DriveLayout& layout, TableCondition& condition);

// The type byte shown for a GUID partition type (16 bytes as stored on disk).
std::uint8_t GptTypeByte(std::span<const std::uint8_t, 16> typeGuid);

// The 66 bytes at offset 446 of a master boot record (four entries and the
// signature 0x55AA) for the first four entries of `layout`. Cylinder, head and
// sector fields follow the given geometry (255 heads and 63 sectors when 0) and
// are capped at the largest value they hold. False when an entry does not fit a
// master boot record (not on a sector boundary, beyond 2^32 sectors).
bool EncodeMbrEntries(const DriveLayout& layout, std::uint32_t sectorSize, std::uint32_t heads,
                      std::uint32_t sectorsPerTrack, std::array<std::uint8_t, 66>& out);
