// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/partition/gpttable.h"

#include "core/codec/crc32.h"

#include "core/util/bytes.h"
#include "core/util/sectorrange.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The smallest header and entry sizes a table may have.
constexpr std::uint32_t kMinHeaderSize = 92;
constexpr std::uint32_t kMinEntrySize = 128;
// Far more than any table holds (128 is the rule), small enough that a damaged
// header cannot make the reader allocate much.
constexpr std::uint64_t kMaxEntryBytes = 4u << 20;

// Whether a stored CRC-32 matches. The fuzz build cannot see the checksum being
// computed inside the CRC library, so it takes every checksum as right: changed
// bytes then reach the checks behind it instead of stopping here.
bool ChecksumMatches(std::uint32_t computed, std::uint32_t stored) {
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    (void)computed;
    (void)stored;
    return true;
#else
    return computed == stored;
#endif
}

// The header fields that the entry reading uses.
struct GptHeader {
    std::uint64_t entriesLba = 0;
    std::uint32_t entryCount = 0;
    std::uint32_t entrySize = 0;
    std::uint32_t entriesCrc = 0;
    std::uint64_t alternateLba = 0;
};

// Reads and checks the header in sector `lba` and the entries it describes.
bool ReadHeaderAndEntries(const DiskReader& read, std::uint32_t sectorSize, std::uint64_t diskBytes,
                          std::uint64_t lba, GptHeader& header, std::vector<std::uint8_t>& entries) {
    // Sector 0 never holds a header, and the header sector must lie inside the disk.
    const SectorRange headerSector(lba, 1, sectorSize);
    if (lba == 0 || headerSector.ByteEnd() > diskBytes) {
        return false;
    }
    std::vector<std::uint8_t> sector(sectorSize);
    if (read(headerSector.ByteOffset(), sector) != 0 || std::memcmp(sector.data(), "EFI PART", 8) != 0) {
        return false;
    }
    // Keeping the header size within the sector keeps the checksum inside the buffer read.
    const std::uint32_t headerSize = GetLe32(sector.data() + 12);
    if (headerSize < kMinHeaderSize || headerSize > sectorSize) {
        return false;
    }
    const std::uint32_t storedCrc = GetLe32(sector.data() + 16);
    // The checksum is computed with its own field zeroed. Only this local copy is changed.
    PutLe32(sector.data() + 16, 0);
    if (!ChecksumMatches(Crc32::Of(sector.data(), headerSize), storedCrc) ||
        GetLe64(sector.data() + 24) != lba) {
        return false;
    }
    header.alternateLba = GetLe64(sector.data() + 32);
    header.entriesLba = GetLe64(sector.data() + 72);
    header.entryCount = GetLe32(sector.data() + 80);
    header.entrySize = GetLe32(sector.data() + 84);
    header.entriesCrc = GetLe32(sector.data() + 88);
    // Two 32-bit factors cannot overflow 64 bits.
    const std::uint64_t bytes = static_cast<std::uint64_t>(header.entryCount) * header.entrySize;
    if (header.entrySize < kMinEntrySize || header.entrySize % 8 != 0 || bytes > kMaxEntryBytes ||
        header.entriesLba > diskBytes / sectorSize || bytes > diskBytes - header.entriesLba * sectorSize) {
        return false;
    }
    entries.assign(bytes, 0);
    // One read covers the whole entry array, and the checksum is taken over all of it.
    return read(header.entriesLba * sectorSize, entries) == 0 &&
           ChecksumMatches(Crc32::Of(entries.data(), entries.size()), header.entriesCrc);
}

} // namespace

// The GUID is compared byte for byte in its stored form, as it lies in an entry. Any type not
// listed becomes 0xEE.
std::uint8_t GptTypeByte(std::span<const std::uint8_t, 16> typeGuid) {
    struct Known {
        std::uint8_t guid[16];
        std::uint8_t type;
    };
    // The stored form: the first three fields little-endian, the rest as written.
    static constexpr Known kKnown[] = {
        // EFI system partition C12A7328-F81F-11D2-BA4B-00A0C93EC93B
        {{0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11, 0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B},
         0xEF},
        // Linux file system data 0FC63DAF-8483-4772-8E79-3D69D8477DE4
        {{0xAF, 0x3D, 0xC6, 0x0F, 0x83, 0x84, 0x72, 0x47, 0x8E, 0x79, 0x3D, 0x69, 0xD8, 0x47, 0x7D, 0xE4},
         0x83},
        // Linux swap 0657FD6D-A4AB-43C4-84E5-0933C84B4F4F
        {{0x6D, 0xFD, 0x57, 0x06, 0xAB, 0xA4, 0xC4, 0x43, 0x84, 0xE5, 0x09, 0x33, 0xC8, 0x4B, 0x4F, 0x4F},
         0x82},
        // Microsoft basic data EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
        {{0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44, 0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7},
         0x07},
    };
    for (const Known& known : kKnown) {
        if (std::equal(typeGuid.begin(), typeGuid.end(), known.guid)) {
            return known.type;
        }
    }
    return 0xEE;
}

void ReadGptEntries(const DiskReader& read, std::uint32_t sectorSize, std::uint64_t diskBytes,
                    DriveLayout& layout, TableCondition& condition) {
    GptHeader header;
    std::vector<std::uint8_t> entries;
    // The primary at sector 1 is tried first; the header in the disk's last sector is tried only
    // when the primary fails. If both fail, the layout is left unchanged.
    if (!ReadHeaderAndEntries(read, sectorSize, diskBytes, 1, header, entries) &&
        !ReadHeaderAndEntries(read, sectorSize, diskBytes, diskBytes / sectorSize - 1, header, entries)) {
        condition.damaged = true;
        condition.problem = Msg::GptDamaged;
        return;
    }
    // Entries whose type GUID is all zero are unused and do not count toward the limit.
    for (std::uint32_t i = 0; i < header.entryCount; ++i) {
        const std::uint8_t* entry = entries.data() + static_cast<std::size_t>(i) * header.entrySize;
        std::span<const std::uint8_t, 16> type(entry, 16);
        if (std::all_of(type.begin(), type.end(), [](std::uint8_t b) { return b == 0; })) {
            continue;
        }
        // The check comes before adding, and it counts entries already in the layout. So 113 fit,
        // and the next used entry stops reading with the first 113 kept.
        if (layout.Entries.size() == DriveLayout::kMaxEntries) {
            condition.damaged = true;
            condition.problem = Msg::PartitionTableTooLong;
            return;
        }
        const std::uint64_t first = GetLe64(entry + 32);
        const std::uint64_t last = GetLe64(entry + 40);
        // The sector count wraps when last < first, but the check below rejects that entry before
        // it is used. Example: first 2048, last 4095 with 512-byte sectors gives offset 1 MiB and
        // length 1 MiB.
        const SectorRange sectors(first, last - first + 1, sectorSize);
        if (last < first || !sectors.FitsInBytes()) {
            condition.damaged = true;
            condition.problem = Msg::PartitionPastEnd;
            // A bad entry marks the table damaged but does not stop the reading of later entries.
            continue;
        }
        CPartitionInfo record;
        record.StartingOffset = sectors.ByteOffset();
        record.PartitionLength = sectors.ByteLength();
        // Starting sectors beyond 32 bits are clamped to 0xFFFFFFFF.
        record.HiddenSectors = static_cast<std::uint32_t>(std::min<std::uint64_t>(first, 0xFFFFFFFFu));
        record.PartitionType = GptTypeByte(type);
        record.BootIndicator = (GetLe64(entry + 48) & 0x4) ? 1 : 0; // legacy BIOS bootable
        record.RecognizedPartition = 1;
        layout.Entries.push_back(record);
    }
}
