// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/records/partitioninfo.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The partition records of a whole disk as the system lays them out: the four
// entries of the master boot record (empty and extended entries included), then
// four entries for each extended boot record of the chain; or the entries of a
// GUID partition table. Its stored form is 3624 bytes: u32 entry count, u32 disk
// signature, then room for 113 records of 32 bytes.
struct DriveLayout {
    static constexpr std::size_t kMaxEntries = 113;
    static constexpr std::size_t kSize = 8 + kMaxEntries * CPartitionInfo::kRecordSize;

    std::uint32_t Signature = 0;
    std::vector<CPartitionInfo> Entries; // never more than kMaxEntries

    std::array<std::uint8_t, kSize> ToBytes() const;
    // A count above the room of the record is cut to it.
    static DriveLayout FromBytes(std::span<const std::uint8_t, kSize> bytes);

    bool operator==(const DriveLayout&) const = default;
};

// Partition types that hold a chain of extended boot records.
inline bool IsExtendedType(std::uint8_t type) {
    return type == 0x05 || type == 0x0F;
}

// Rebuilds `list` from the layout and returns the used byte count: the end of
// the first entry on a whole disk (its length on a volume), plus the length of
// every later entry and the gap in front of each logical partition. Empty and
// extended entries are not listed; every listed entry's number is written back
// into the layout too.
std::uint64_t BuildPartitionList(DriveLayout& layout, bool physicalDrive, std::uint32_t bytesPerSector,
                                 PartitionList& list);

// The type a FAT partition gets once it is addressed by LBA: FAT12/16 types
// become 0x0E, FAT32 types 0x0C; any other type stays.
std::uint8_t LbaPartitionType(std::uint8_t type);
