// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/partition/drivelayout.h"

#include "core/util/bytes.h"

#include <algorithm>

// The array starts zeroed, so record slots past `count` stay all zero. At most kMaxEntries records
// are stored, and the count field gives the number actually stored. Example: three entries give
// count 3, with records at bytes 8, 40 and 72.
std::array<std::uint8_t, DriveLayout::kSize> DriveLayout::ToBytes() const {
    std::array<std::uint8_t, kSize> bytes{};
    const std::size_t count = std::min(Entries.size(), kMaxEntries);
    PutLe32(bytes.data(), static_cast<std::uint32_t>(count));
    PutLe32(bytes.data() + 4, Signature);
    for (std::size_t i = 0; i < count; ++i) {
        auto record = Entries[i].ToRecord();
        std::copy(record.begin(), record.end(), bytes.begin() + 8 + i * CPartitionInfo::kRecordSize);
    }
    return bytes;
}

// The stored count is cut to kMaxEntries before any record is read, so a count of 0xFFFFFFFF
// yields 113 entries rather than a read past the span. Record i is taken from byte 8 + 32·i.
DriveLayout DriveLayout::FromBytes(std::span<const std::uint8_t, kSize> bytes) {
    DriveLayout layout;
    const std::size_t count = std::min<std::size_t>(GetLe32(bytes.data()), kMaxEntries);
    layout.Signature = GetLe32(bytes.data() + 4);
    for (std::size_t i = 0; i < count; ++i) {
        layout.Entries.push_back(CPartitionInfo::FromRecord(
            bytes.subspan(8 + i * CPartitionInfo::kRecordSize).first<CPartitionInfo::kRecordSize>()));
    }
    return layout;
}

std::uint64_t BuildPartitionList(DriveLayout& layout, bool physicalDrive, std::uint32_t bytesPerSector,
                                 PartitionList& list) {
    list.clear();
    std::uint64_t used = 0;
    bool afterExtended = false;
    // Example on a whole disk with 512-byte sectors: entry 0 at 1 MiB with length 100 MiB gives
    // 101 MiB. An extended entry follows, then a logical entry with HiddenSectors 2048 and length
    // 50 MiB: 101 + 1 + 50 = 152 MiB. If entry 0 is empty, no entry takes the end-offset path.
    for (std::size_t i = 0; i < layout.Entries.size(); ++i) {
        CPartitionInfo& entry = layout.Entries[i];
        if (entry.StartingOffset == 0 && entry.PartitionLength == 0) {
            continue;
        }
        if (IsExtendedType(entry.PartitionType)) {
            afterExtended = true;
            continue;
        }
        if (afterExtended) {
            // The gap between an extended boot record and its logical partition.
            used += static_cast<std::uint64_t>(entry.HiddenSectors) * bytesPerSector;
            afterExtended = false;
        }
        AddPartition(list, entry);
        // The number comes from the list's last element after AddPartition, and is written back
        // into the layout.
        entry.PartitionNumber = list.back().PartitionNumber;
        if (i == 0 && physicalDrive) {
            used = entry.StartingOffset + entry.PartitionLength;
        } else {
            used += entry.PartitionLength;
        }
    }
    return used;
}

// 0x0E and 0x0C map to themselves, so applying this twice gives the same type as once.
std::uint8_t LbaPartitionType(std::uint8_t type) {
    switch (type) {
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0E:
    case 0x1E:
        return 0x0E;
    case 0x0B:
    case 0x0C:
    case 0x1B:
    case 0x1C:
        return 0x0C;
    default:
        return type;
    }
}
