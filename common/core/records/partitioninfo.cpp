// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/records/partitioninfo.h"

#include "core/util/bytes.h"

std::array<std::uint8_t, CPartitionInfo::kRecordSize> CPartitionInfo::ToRecord() const {
    // The braces zero the array, so bytes 28 to 31, which no field fills, are written as zero.
    std::array<std::uint8_t, kRecordSize> record{};
    // All multi-byte fields are stored little-endian at fixed offsets: the offset at 0, the length
    // at 8, hidden sectors at 16 and the number at 20, then the four single bytes at 24 to 27.
    PutLe64(record.data() + 0, StartingOffset);
    PutLe64(record.data() + 8, PartitionLength);
    PutLe32(record.data() + 16, HiddenSectors);
    PutLe32(record.data() + 20, PartitionNumber);
    record[24] = PartitionType;
    record[25] = BootIndicator;
    record[26] = RecognizedPartition;
    record[27] = RewritePartition;
    return record;
}

CPartitionInfo CPartitionInfo::FromRecord(std::span<const std::uint8_t, kRecordSize> record) {
    // Bytes 28 to 31 are not read, and Formatter keeps its default value.
    CPartitionInfo entry;
    entry.StartingOffset = GetLe64(record.data() + 0);
    entry.PartitionLength = GetLe64(record.data() + 8);
    entry.HiddenSectors = GetLe32(record.data() + 16);
    entry.PartitionNumber = GetLe32(record.data() + 20);
    entry.PartitionType = record[24];
    entry.BootIndicator = record[25];
    entry.RecognizedPartition = record[26];
    entry.RewritePartition = record[27];
    return entry;
}

void AddPartition(PartitionList& list, const CPartitionInfo& entry) {
    // The round trip through the record copies only the eight record fields. Formatter is carried
    // over on its own and the number is replaced, so an entry numbered 7 that is appended to a
    // list of three becomes 4.
    CPartitionInfo copy = CPartitionInfo::FromRecord(entry.ToRecord());
    copy.Formatter = entry.Formatter;
    copy.PartitionNumber = static_cast<std::uint32_t>(list.size() + 1);
    list.push_back(copy);
}

const char* TypeName(std::uint8_t type) {
    // The returned texts are string literals, valid for the whole program; any byte not listed,
    // such as 0x08, gives "Unknown".
    switch (type) {
    case 0x00:
        return "Unallocated";
    case 0x01:
        return "FAT12";
    case 0x02:
        return "Xenix";
    case 0x04:
        return "FAT16 <32MB";
    case 0x05:
        return "Extended";
    case 0x06:
        return "FAT16 >32MB";
    case 0x07:
        return "NTFS";
    case 0x0B:
        return "FAT32";
    case 0x0C:
        return "FAT32 [LBA]";
    case 0x0E:
        return "FAT16 [LBA]";
    case 0x0F:
        return "Extended [LBA]";
    case 0x17:
        return "Hidden NTFS";
    case 0x1B:
        return "Hidden FAT32";
    case 0x1C:
        return "Hidden FAT32 [LBA]";
    case 0x1E:
        return "Hidden VFAT [LBA]";
    case 0x3C:
        return "Partition Magic";
    case 0x41:
        return "PowerPC Boot";
    case 0x63:
        return "Unix";
    case 0x81:
        return "Linux/Minix";
    case 0x82:
        return "Linux Swap";
    case 0x83:
        return "Linux Ext2/Ext3";
    case 0x85:
        return "Linux Extended";
    case 0x93:
        return "Hidden Linux Ext2/Ext3";
    case 0xA5:
        return "FreeBSD";
    case 0xA6:
        return "OpenBSD";
    case 0xA9:
        return "NetBSD";
    case 0xBE:
        return "Solaris Boot";
    case 0xEB:
        return "BeOS BFS";
    case 0xFB:
        return "VMware File System";
    case 0xFC:
        return "VMware Swap";
    default:
        return "Unknown";
    }
}
