// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/format/valueformatter.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One entry of a drive's partition list. The first eight fields form the 32-byte
// partition record in which layouts are exchanged (ToRecord/FromRecord).
struct CPartitionInfo {
    static constexpr std::size_t kRecordSize = 32;

    std::uint64_t StartingOffset = 0;  // bytes from the start of the disk
    std::uint64_t PartitionLength = 0; // bytes
    std::uint32_t HiddenSectors = 0;   // sectors between the describing table and the start
    std::uint32_t PartitionNumber = 0; // position in the list, from 1
    std::uint8_t PartitionType = 0;    // system identifier byte
    std::uint8_t BootIndicator = 0;    // 0/1 from the system, 0x00/0x80 from an MBR
    std::uint8_t RecognizedPartition = 0;
    std::uint8_t RewritePartition = 0; // write this entry when the layout is set
    CValueFormatter Formatter;

    std::array<std::uint8_t, kRecordSize> ToRecord() const;
    static CPartitionInfo FromRecord(std::span<const std::uint8_t, kRecordSize> record);

    bool operator==(const CPartitionInfo&) const = default;
};

using PartitionList = std::vector<CPartitionInfo>;

// Appends a copy of the entry's record, numbered after the list's last entry.
void AddPartition(PartitionList& list, const CPartitionInfo& entry);

// The name of a partition type byte ("FAT32", "Linux Swap"; "Unknown" when the
// byte is not in the table).
const char* TypeName(std::uint8_t type);
inline const char* TypeName(const CPartitionInfo& entry) {
    return TypeName(entry.PartitionType);
}

// The file system shown for a volume or an image of one: the type name of the
// first entry of its partition list, or, without entries, the name the volume
// gives itself.
inline std::string FileSystemText(const PartitionList& partitions, const std::string& volumeFileSystem) {
    return partitions.empty() ? volumeFileSystem : std::string(TypeName(partitions.front()));
}
