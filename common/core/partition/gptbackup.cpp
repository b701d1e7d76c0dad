// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/partition/gptbackup.h"

#include "core/codec/crc32.h"
#include "core/util/bytes.h"

#include <cstring>
#include <vector>

namespace {

// The smallest header and entry sizes accepted, and a 4 MiB cap on the entry array.
constexpr std::uint32_t kMinHeaderSize = 92;
constexpr std::uint32_t kMinEntrySize = 128;
constexpr std::uint64_t kMaxEntryBytes = 4u << 20;

// Header fields, by byte offset.
constexpr std::size_t kHeaderSizeAt = 12;
constexpr std::size_t kHeaderCrcAt = 16;
constexpr std::size_t kMyLbaAt = 24;
constexpr std::size_t kAlternateLbaAt = 32;
constexpr std::size_t kLastUsableAt = 48;
constexpr std::size_t kEntriesLbaAt = 72;
constexpr std::size_t kEntryCountAt = 80;
constexpr std::size_t kEntrySizeAt = 84;
constexpr std::size_t kEntriesCrcAt = 88;

// The header is taken by value so that zeroing its checksum field leaves the caller's copy alone.
// The CRC covers the number of bytes the header's own size field gives, counted from its start.
// ValidHeader checks that size against the buffer before it is used.
std::uint32_t HeaderCrc(std::vector<std::uint8_t> header) {
    const std::uint32_t size = GetLe32(header.data() + kHeaderSizeAt);
    PutLe32(header.data() + kHeaderCrcAt, 0);
    return Crc32::Of(header.data(), size);
}

void SealHeader(std::vector<std::uint8_t>& header) {
    PutLe32(header.data() + kHeaderCrcAt, HeaderCrc(header));
}

// A header sector at `lba` that is what it says it is.
bool ValidHeader(const std::vector<std::uint8_t>& sector, std::uint64_t lba) {
    // A header is accepted only with the signature, a size from 92 up to the sector's length, its
    // own LBA equal to `lba`, and a matching checksum.
    if (std::memcmp(sector.data(), "EFI PART", 8) != 0) {
        return false;
    }
    const std::uint32_t size = GetLe32(sector.data() + kHeaderSizeAt);
    return size >= kMinHeaderSize && size <= sector.size() && GetLe64(sector.data() + kMyLbaAt) == lba &&
           HeaderCrc(sector) == GetLe32(sector.data() + kHeaderCrcAt);
}

} // namespace

GptBackupResult MendGptBackup(const DiskReader& read, const DiskWriter& write, std::uint32_t sectorSize,
                              std::uint64_t diskSectors, int& error) {
    error = 0;
    // Returns without reading anything.
    if (sectorSize < 512 || diskSectors < 4) {
        return GptBackupResult::NoTable;
    }
    std::vector<std::uint8_t> primary(sectorSize);
    // The primary header is sector 1, at byte offset sectorSize.
    if (error = read(sectorSize, primary); error != 0) {
        return GptBackupResult::Failed;
    }
    if (!ValidHeader(primary, 1)) {
        return GptBackupResult::NoTable;
    }
    const std::uint64_t entriesLba = GetLe64(primary.data() + kEntriesLbaAt);
    const std::uint32_t entrySize = GetLe32(primary.data() + kEntrySizeAt);
    const std::uint64_t entryBytes = std::uint64_t{GetLe32(primary.data() + kEntryCountAt)} * entrySize;
    // Rounded up to whole sectors. Example: 128 entries of 128 bytes are 16384 bytes, which is 32
    // sectors of 512 bytes or 4 sectors of 4096 bytes.
    const std::uint64_t entrySectors = (entryBytes + sectorSize - 1) / sectorSize;
    const std::uint64_t last = diskSectors - 1;
    if (entrySize < kMinEntrySize || entrySize % 8 != 0 || entryBytes > kMaxEntryBytes || entryBytes == 0 ||
        entriesLba < 2 || entriesLba + entrySectors > last) {
        return GptBackupResult::NoTable;
    }
    // The buffer holds whole sectors but only entryBytes are read, so the tail stays zero. That
    // tail is written out with the backup entries later.
    std::vector<std::uint8_t> entries(entrySectors * sectorSize, 0);
    if (error = read(entriesLba * sectorSize, std::span(entries.data(), entryBytes)); error != 0) {
        return GptBackupResult::Failed;
    }
    // A checksum mismatch means no usable table (NoTable), not a failed read.
    if (Crc32::Of(entries.data(), entryBytes) != GetLe32(primary.data() + kEntriesCrcAt)) {
        return GptBackupResult::NoTable;
    }
    // Example: on a disk of 1,000,000 sectors with 32 entry sectors, last is 999,999 and the
    // backup entries take sectors 999,967 to 999,998.
    const std::uint64_t backupEntriesLba = last - entrySectors;

    // Already where it belongs and the same table?
    std::vector<std::uint8_t> backup(sectorSize);
    if (error = read(last * sectorSize, backup); error != 0) {
        return GptBackupResult::Failed;
    }
    // A failed read of the stored backup entries only falls through to rebuilding, and leaves
    // `error` at 0.
    if (GetLe64(primary.data() + kAlternateLbaAt) == last && ValidHeader(backup, last) &&
        GetLe64(backup.data() + kAlternateLbaAt) == 1 &&
        GetLe32(backup.data() + kEntriesCrcAt) == GetLe32(primary.data() + kEntriesCrcAt)) {
        std::vector<std::uint8_t> stored(entryBytes);
        const std::uint64_t storedLba = GetLe64(backup.data() + kEntriesLbaAt);
        if (storedLba + entrySectors <= last && read(storedLba * sectorSize, stored) == 0 &&
            std::memcmp(stored.data(), entries.data(), entryBytes) == 0) {
            return GptBackupResult::AlreadyRight;
        }
    }

    // Every partition must end before the backup's entries, and they after the
    // primary ones.
    if (backupEntriesLba < entriesLba + entrySectors) {
        return GptBackupResult::NoRoom;
    }
    const std::uint64_t lastUsable = backupEntriesLba - 1;
    // An entry counts as used when its first 16 bytes (the type GUID) are not all zero. Its ending
    // LBA is at byte 40.
    for (std::uint64_t at = 0; at + entrySize <= entryBytes; at += entrySize) {
        const std::uint8_t* entry = entries.data() + at;
        bool used = false;
        for (int i = 0; i < 16; ++i) {
            used = used || entry[i] != 0;
        }
        if (used && GetLe64(entry + 40) > lastUsable) {
            return GptBackupResult::NoRoom;
        }
    }

    // The backup header starts as a copy of the resealed primary. Only its own LBA, alternate LBA
    // and entries LBA change before it is sealed again.
    PutLe64(primary.data() + kAlternateLbaAt, last);
    PutLe64(primary.data() + kLastUsableAt, lastUsable);
    SealHeader(primary);
    backup = primary;
    PutLe64(backup.data() + kMyLbaAt, last);
    PutLe64(backup.data() + kAlternateLbaAt, 1);
    PutLe64(backup.data() + kEntriesLbaAt, backupEntriesLba);
    SealHeader(backup);
    // The backup first: should the primary header's write fail, the disk still
    // has one whole table.
    if ((error = write(backupEntriesLba * sectorSize, entries)) != 0 ||
        (error = write(last * sectorSize, backup)) != 0 || (error = write(sectorSize, primary)) != 0) {
        return GptBackupResult::Failed;
    }
    return GptBackupResult::Rebuilt;
}
