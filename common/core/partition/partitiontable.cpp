// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/partition/partitiontable.h"

#include "core/partition/gpttable.h"
#include "core/util/bytes.h"
#include "core/util/sectorrange.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

// The four 16-byte entries start at byte 446, so the last one ends at byte 510, just before the
// two signature bytes; a sector of at least 512 bytes holds them all.
constexpr std::size_t kTableOffset = 446;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kEntriesPerTable = 4;

// One 16-byte entry: the boot flag is byte 0, the type byte 4, the start byte 8 and the count byte
// 12, both little-endian; the cylinder, head and sector bytes are not read.
struct RawEntry {
    std::uint8_t boot = 0;
    std::uint8_t type = 0;
    std::uint32_t start = 0; // sectors, relative to what the table's kind says
    std::uint32_t sectors = 0;
};

RawEntry EntryAt(const std::vector<std::uint8_t>& sector, std::size_t index) {
    const std::uint8_t* e = sector.data() + kTableOffset + index * kEntrySize;
    return {e[0], e[4], GetLe32(e + 8), GetLe32(e + 12)};
}

bool HasSignature(const std::vector<std::uint8_t>& sector) {
    return sector[510] == 0x55 && sector[511] == 0xAA;
}

// The record of one table entry whose start counts from sector `base`.
CPartitionInfo Record(const RawEntry& raw, std::uint64_t base, std::uint32_t sectorSize) {
    CPartitionInfo record;
    if (raw.type == 0) {
        return record; // an unused entry
    }
    // Only the byte offset is absolute; HiddenSectors keeps the start as stored, so for a logical
    // partition it counts from its own boot record. Extended containers are marked unrecognized.
    const SectorRange sectors(base + raw.start, raw.sectors, sectorSize);
    record.StartingOffset = sectors.ByteOffset();
    record.PartitionLength = sectors.ByteLength();
    record.HiddenSectors = raw.start;
    record.PartitionType = raw.type;
    record.BootIndicator = (raw.boot & 0x80) ? 1 : 0;
    record.RecognizedPartition = IsExtendedType(raw.type) ? 0 : 1;
    return record;
}

// Only the first problem is kept: later calls leave `problem` and `errorCode` as they are, so the
// message names the earliest failure found.
void MarkDamaged(TableCondition& condition, Msg problem, std::uint32_t errorCode = 0) {
    if (!condition.damaged) {
        condition.damaged = true;
        condition.problem = problem;
        condition.errorCode = errorCode;
    }
}

// Follows the chain of extended boot records that starts at sector `extendedStart`.
void ReadExtendedChain(const DiskReader& read, std::uint32_t sectorSize, std::uint64_t diskBytes,
                       std::uint64_t extendedStart, DriveLayout& layout, TableCondition& condition) {
    std::set<std::uint64_t> visited;
    // At least 512 bytes, so the entry and signature offsets always fall inside the buffer.
    std::vector<std::uint8_t> sector(std::max<std::uint32_t>(sectorSize, 512));
    std::uint64_t ebr = extendedStart;
    // Every boot record adds four entries, so the room of the layout bounds the walk.
    while (true) {
        // A start seen before means a link points back into the chain; the set stops the walk
        // there instead of at the layout's limit.
        if (!visited.insert(ebr).second) {
            MarkDamaged(condition, Msg::PartitionChainLoops);
            return;
        }
        const SectorRange bootRecord(ebr, 1, sectorSize);
        if (bootRecord.ByteEnd() > diskBytes) {
            MarkDamaged(condition, Msg::PartitionPastEnd);
            return;
        }
        if (layout.Entries.size() + kEntriesPerTable > DriveLayout::kMaxEntries) {
            MarkDamaged(condition, Msg::PartitionTableTooLong);
            return;
        }
        if (int error = read(bootRecord.ByteOffset(), sector); error != 0) {
            MarkDamaged(condition, Msg::PartitionChainUnreadable, static_cast<std::uint32_t>(error));
            return;
        }
        if (!HasSignature(sector)) {
            return; // the chain ends here, as it does for the system
        }
        std::uint64_t next = 0;
        for (std::size_t i = 0; i < kEntriesPerTable; ++i) {
            RawEntry raw = EntryAt(sector, i);
            // A logical partition counts from its boot record, the link to the
            // next boot record from the start of the extended partition.
            bool link = IsExtendedType(raw.type);
            layout.Entries.push_back(Record(raw, link ? extendedStart : ebr, sectorSize));
            // Only the first link entry of a record is followed; a later one is still recorded but
            // not walked. Example: extended partition at sector 2048 and link start 500 put the
            // next record at sector 2548.
            if (link && next == 0) {
                next = extendedStart + raw.start;
            }
        }
        if (next == 0) {
            return;
        }
        ebr = next;
    }
}

// Entries that reach past the end of the disk, or partitions that share sectors.
void CheckEntries(const DriveLayout& layout, std::uint64_t diskBytes, TableCondition& condition) {
    std::vector<const CPartitionInfo*> used;
    for (const CPartitionInfo& entry : layout.Entries) {
        // Unused entries are zero records and are skipped.
        if (entry.PartitionType == 0) {
            continue;
        }
        // Written as a subtraction so that start plus length cannot overflow; the second test runs
        // only once the start is known to lie on the disk. Example: on a 1000-byte disk, start 900
        // and length 200 give 200 > 100, so the entry is past the end.
        if (entry.StartingOffset > diskBytes || entry.PartitionLength > diskBytes - entry.StartingOffset) {
            MarkDamaged(condition, Msg::PartitionPastEnd);
        }
        // Extended containers are left out of the overlap test because the logical partitions lie
        // inside them.
        if (!IsExtendedType(entry.PartitionType)) {
            used.push_back(&entry);
        }
    }
    for (std::size_t i = 0; i < used.size(); ++i) {
        for (std::size_t k = i + 1; k < used.size(); ++k) {
            const CPartitionInfo& a = *used[i];
            const CPartitionInfo& b = *used[k];
            // Half-open byte ranges overlap when each starts before the other ends; zero-length
            // entries never overlap. Every pair is compared, so the cost grows with the square of
            // the entry count.
            if (a.PartitionLength != 0 && b.PartitionLength != 0 &&
                a.StartingOffset < b.StartingOffset + b.PartitionLength &&
                b.StartingOffset < a.StartingOffset + a.PartitionLength) {
                MarkDamaged(condition, Msg::PartitionsOverlap);
            }
        }
    }
}

} // namespace

int ReadPartitionTable(const DiskReader& read, std::uint32_t sectorSize, std::uint64_t diskBytes,
                       DriveLayout& layout, TableCondition& condition) {
    // Both outputs are reset first, so every early return leaves an empty layout and a clean
    // condition.
    layout = DriveLayout();
    condition = TableCondition();
    // Example: a sector size of 4096 on a 2048-byte disk returns 0 with no table.
    if (sectorSize < 512 || diskBytes < sectorSize) {
        return 0; // nothing that could hold a table
    }
    std::vector<std::uint8_t> mbr(sectorSize);
    if (int error = read(0, mbr); error != 0) {
        return error;
    }
    // Without the 0x55AA signature the disk has no table; this is success with an empty layout,
    // not an error.
    if (!HasSignature(mbr)) {
        return 0;
    }
    // A boot indicator other than 0x00 and 0x80 means that the signature closes
    // something else, such as the boot sector of a disk formatted without
    // partitions.
    bool gpt = false;
    for (std::size_t i = 0; i < kEntriesPerTable; ++i) {
        RawEntry raw = EntryAt(mbr, i);
        if (raw.boot != 0x00 && raw.boot != 0x80) {
            return 0;
        }
        // Type 0xEE in any of the four slots marks the protective record of a GUID partition
        // table, whose entries then replace the MBR entries entirely.
        gpt = gpt || raw.type == 0xEE;
    }
    // Set only after the boot-indicator test, so a boot sector without partitions reports no
    // table.
    condition.hasTable = true;
    if (gpt) {
        ReadGptEntries(read, sectorSize, diskBytes, layout, condition);
    } else {
        // The 32-bit disk signature stored just before the entries.
        layout.Signature = GetLe32(mbr.data() + 440);
        std::uint64_t extendedStart = 0;
        for (std::size_t i = 0; i < kEntriesPerTable; ++i) {
            RawEntry raw = EntryAt(mbr, i);
            // All four slots are pushed, unused ones as zero records, so layout entry i is slot i
            // of the master boot record.
            layout.Entries.push_back(Record(raw, 0, sectorSize));
            // Only the first extended entry with a nonzero start is followed; primary starts count
            // from sector 0, so this start is absolute.
            if (IsExtendedType(raw.type) && extendedStart == 0 && raw.start != 0) {
                extendedStart = raw.start;
            }
        }
        if (extendedStart != 0) {
            ReadExtendedChain(read, sectorSize, diskBytes, extendedStart, layout, condition);
        }
    }
    // Runs for GUID tables too; damage is reported through `condition` while the return value
    // stays 0.
    CheckEntries(layout, diskBytes, condition);
    return 0;
}

bool EncodeMbrEntries(const DriveLayout& layout, std::uint32_t sectorSize, std::uint32_t heads,
                      std::uint32_t sectorsPerTrack, std::array<std::uint8_t, 66>& out) {
    // Zeroed first, so slots skipped below stay all-zero unused entries.
    out.fill(0);
    // Any geometry the fields cannot hold falls back to 255 heads and 63 sectors per track.
    if (heads == 0 || heads > 255 || sectorsPerTrack == 0 || sectorsPerTrack > 63) {
        heads = 255;
        sectorsPerTrack = 63;
    }
    auto chs = [&](std::uint64_t lba, std::uint8_t* p) {
        // Example with 255 heads and 63 sectors: LBA 2048 gives cylinder 0, head 32 and sector 33,
        // since 2048 = 32 * 63 + 32 and sectors count from 1.
        std::uint64_t cylinder = lba / (static_cast<std::uint64_t>(heads) * sectorsPerTrack);
        std::uint32_t head = static_cast<std::uint32_t>(lba / sectorsPerTrack % heads);
        std::uint32_t sector = static_cast<std::uint32_t>(lba % sectorsPerTrack + 1);
        if (cylinder > 1023) {
            // Beyond what the fields hold: the largest address, as is the custom.
            cylinder = 1023;
            head = 254;
            sector = 63;
        }
        p[0] = static_cast<std::uint8_t>(head);
        // The sector byte's top two bits carry bits 8 and 9 of the 10-bit cylinder; the third byte
        // carries its low eight bits.
        p[1] = static_cast<std::uint8_t>(sector | ((cylinder >> 2) & 0xC0));
        p[2] = static_cast<std::uint8_t>(cylinder & 0xFF);
    };
    for (std::size_t i = 0; i < kEntriesPerTable && i < layout.Entries.size(); ++i) {
        const CPartitionInfo& entry = layout.Entries[i];
        // An entry is skipped only when both its type and its length are 0; a typed empty entry is
        // still written.
        if (entry.PartitionType == 0 && entry.PartitionLength == 0) {
            continue;
        }
        if (entry.StartingOffset % sectorSize != 0 || entry.PartitionLength % sectorSize != 0) {
            return false;
        }
        const SectorRange range = SectorRange::FromBytes(entry.StartingOffset, entry.PartitionLength, sectorSize);
        const std::uint64_t start = range.Start();
        const std::uint64_t sectors = range.Count();
        // The start, the count and the last sector (start + count - 1) must each fit the 32-bit
        // fields.
        if (start > 0xFFFFFFFFu || sectors > 0xFFFFFFFFu ||
            (sectors != 0 && start + sectors - 1 > 0xFFFFFFFFu)) {
            return false;
        }
        std::uint8_t* e = out.data() + i * kEntrySize;
        e[0] = (entry.BootIndicator != 0) ? 0x80 : 0x00;
        chs(start, e + 1);
        e[4] = entry.PartitionType;
        // The ending address is that of the last sector; an empty partition uses its start.
        chs(sectors == 0 ? start : start + sectors - 1, e + 5);
        PutLe32(e + 8, static_cast<std::uint32_t>(start));
        PutLe32(e + 12, static_cast<std::uint32_t>(sectors));
    }
    // Bytes 64 and 65 of `out` land at sector offsets 510 and 511.
    out[64] = 0x55;
    out[65] = 0xAA;
    return true;
}
