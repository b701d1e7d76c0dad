// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/partition/gptbackup.h"
#include "core/partition/partitiontable.h"

#include "support/diskimage.h"
#include "support/tempdir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Stores v least significant byte first, the byte order of every multi-byte field in the GPT
// headers and entries written below.
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
// Writes the low 32 bits at p and the high 32 bits at p + 4, giving an 8-byte little-endian value.
void Put64(std::uint8_t* p, std::uint64_t v) {
    Put32(p, static_cast<std::uint32_t>(v));
    Put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// The stored forms of a few partition type GUIDs.
constexpr std::uint8_t kEfiSystem[16] = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                                         0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
constexpr std::uint8_t kLinuxData[16] = {0xAF, 0x3D, 0xC6, 0x0F, 0x83, 0x84, 0x72, 0x47,
                                         0x8E, 0x79, 0x3D, 0x69, 0xD8, 0x47, 0x7D, 0xE4};
constexpr std::uint8_t kBasicData[16] = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44,
                                         0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};
constexpr std::uint8_t kSwap[16] = {0x6D, 0xFD, 0x57, 0x06, 0xAB, 0xA4, 0xC4, 0x43,
                                    0x84, 0xE5, 0x09, 0x33, 0xC8, 0x4B, 0x4F, 0x4F};
// A type GUID the reader does not map to a specific type byte; the test below expects its entry to
// get 0xEE.
constexpr std::uint8_t kOther[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// One entry to put in the array. first and last are inclusive sector numbers, so 2048 to 4095 is
// 2048 sectors. attributes is stored as given; 4 sets bit 2, which the test below reads as legacy
// BIOS bootable.
struct GptEntry {
    const std::uint8_t* type;
    std::uint64_t first, last, attributes;
};

// A disk with a protective master boot record and both copies of the table.
DiskImage GptDisk(std::uint64_t sectors, const std::vector<GptEntry>& entries) {
    DiskImage disk(sectors);
    // The protective entry: type 0xEE in slot 0 of sector 0, starting at sector 1 and covering the
    // rest of the disk.
    disk.Entry(0, 0, 0, 0xEE, 1, static_cast<std::uint32_t>(sectors - 1));
    // Room for 128 entries of 128 bytes, which is 16384 bytes or 32 sectors of 512. Slots past
    // entries.size() stay zero, and the reader treats them as unused.
    std::vector<std::uint8_t> array(128 * 128, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint8_t* e = array.data() + 128 * i;
        std::memcpy(e, entries[i].type, 16);
        // Only the first byte of the unique GUID is set, to i + 1, so each entry's GUID is nonzero
        // and differs from the others.
        e[16] = static_cast<std::uint8_t>(i + 1); // a unique GUID
        Put64(e + 32, entries[i].first);
        Put64(e + 40, entries[i].last);
        Put64(e + 48, entries[i].attributes);
    }
    // zlib's crc32 started from 0 is the CRC-32 the GPT format uses. Both copies share one array,
    // so one checksum serves both headers.
    const std::uint32_t arrayCrc = static_cast<std::uint32_t>(crc32(0, array.data(), array.size()));
    // Writes a copy of the array at arrayLba, then a header at lba that names itself, its
    // alternate and that array. The 16384-byte copy spans 32 consecutive sectors.
    auto header = [&](std::uint64_t lba, std::uint64_t alternate, std::uint64_t arrayLba) {
        std::memcpy(disk.Sector(arrayLba), array.data(), array.size());
        std::uint8_t* h = disk.Sector(lba);
        std::memcpy(h, "EFI PART", 8);
        // Revision 1.0, then a header size of 92 bytes, which is also the length the header
        // checksum covers.
        Put32(h + 8, 0x00010000);
        Put32(h + 12, 92);
        Put64(h + 24, lba);
        Put64(h + 32, alternate);
        // First and last usable sectors. 34 leaves room before it for sector 0, the primary header
        // and its 32-sector array; sectors - 34 leaves room after it for the backup array and
        // header.
        Put64(h + 40, 34);
        Put64(h + 48, sectors - 34);
        Put64(h + 72, arrayLba);
        Put32(h + 80, 128);
        Put32(h + 84, 128);
        Put32(h + 88, arrayCrc);
        // The header checksum is taken over 92 bytes while its own field at offset 16 has not yet
        // been written, since the format defines the checksum with that field zero.
        Put32(h + 16, static_cast<std::uint32_t>(crc32(0, h, 92)));
    };
    // Primary header at sector 1, with its array from sector 2.
    header(1, sectors - 1, 2);
    // Backup header in the last sector, with its array in the 32 sectors before it; for 20000
    // sectors that is header 19999 and array 19967 to 19998.
    header(sectors - 1, 1, sectors - 33);
    return disk;
}

// The returned reader holds a reference to disk, so the image must outlive it, and it sees any
// later writes to disk. A read reaching past the last byte fails with EIO; otherwise it copies the
// bytes and returns 0.
DiskReader Reader(DiskImage& disk) {
    return [&disk](std::uint64_t offset, std::span<std::uint8_t> out) {
        if (offset + out.size() > disk.Bytes().size()) {
            return EIO;
        }
        std::memcpy(out.data(), disk.Bytes().data() + offset, out.size());
        return 0;
    };
}

TEST(GptTableTest, EntriesGetTypeBytesByTheirGuid) {
    DiskImage disk = GptDisk(20000, {{kEfiSystem, 2048, 4095, 0},
                                     {kLinuxData, 4096, 8191, 4},
                                     {kBasicData, 8192, 9000, 0},
                                     {kSwap, 9001, 9500, 0},
                                     {kOther, 9501, 9600, 0}});
    DriveLayout layout;
    TableCondition condition;
    ASSERT_EQ(ReadPartitionTable(Reader(disk), 512, disk.Bytes().size(), layout, condition), 0);
    EXPECT_TRUE(condition.hasTable);
    EXPECT_FALSE(condition.damaged);
    ASSERT_EQ(layout.Entries.size(), 5u); // unused entries are left out
    // Type bytes follow the type GUIDs in the order of the entries above, and the unknown GUID
    // gets 0xEE.
    const std::uint8_t types[] = {0xEF, 0x83, 0x07, 0x82, 0xEE};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(layout.Entries[i].PartitionType, types[i]) << i;
    }
    // Sectors 4096 to 8191 inclusive give 4096 sectors of 512 bytes, and the hidden sector count
    // is the starting sector.
    EXPECT_EQ(layout.Entries[1].StartingOffset, 4096u * 512);
    EXPECT_EQ(layout.Entries[1].PartitionLength, 4096u * 512);
    EXPECT_EQ(layout.Entries[1].HiddenSectors, 4096u);
    EXPECT_EQ(layout.Entries[1].BootIndicator, 1); // legacy BIOS bootable
    EXPECT_EQ(layout.Entries[0].BootIndicator, 0);
    PartitionList list;
    // As with a master boot record, the first partition counts from the disk's start to its end
    // (2048 + 2048 = 4096 sectors). The others count only their lengths: 4096, 809 (8192 to 9000),
    // 500 and 100.
    EXPECT_EQ(BuildPartitionList(layout, true, 512, list), (4096 + 4096 + 809 + 500 + 100) * 512ull);
}

TEST(GptTableTest, DamagedPrimaryFallsBackToTheBackup) {
    DiskImage disk = GptDisk(20000, {{kLinuxData, 2048, 4095, 0}});
    // Offset 40 of sector 2 is the last-sector field of the first entry.
    disk.Sector(2)[40] ^= 0xFF; // the primary entry array no longer matches its checksum
    DriveLayout layout;
    TableCondition condition;
    ASSERT_EQ(ReadPartitionTable(Reader(disk), 512, disk.Bytes().size(), layout, condition), 0);
    // The backup header and array are intact, so the table is read from them and is not reported
    // damaged.
    EXPECT_FALSE(condition.damaged);
    ASSERT_EQ(layout.Entries.size(), 1u);
    EXPECT_EQ(layout.Entries[0].StartingOffset, 2048u * 512);

    // Offset 30 is in the backup header's own-location field, inside the 92 bytes its checksum
    // covers. With neither copy usable, the result is GptDamaged with no entries.
    disk.Sector(19999)[30] ^= 0xFF; // and the backup header is damaged too
    ASSERT_EQ(ReadPartitionTable(Reader(disk), 512, disk.Bytes().size(), layout, condition), 0);
    EXPECT_TRUE(condition.damaged);
    EXPECT_EQ(condition.problem, Msg::GptDamaged);
    EXPECT_TRUE(layout.Entries.empty());
}

TEST(GptTableTest, HostileHeaderValuesAreRefused) {
    DiskImage disk = GptDisk(20000, {{kLinuxData, 2048, 4095, 0}});
    // A header that asks for an enormous entry array, with a valid checksum.
    for (std::uint64_t lba : {1ull, 19999ull}) {
        // Offset 80 holds the entry count: 0xFFFFFFFF entries of 128 bytes would be nearly 512
        // GiB. The checksum field is zeroed before the checksum is recomputed, so the header still
        // checks out and only a size check can reject it. Both copies are changed, so the backup
        // cannot stand in.
        std::uint8_t* h = disk.Sector(lba);
        Put32(h + 80, 0xFFFFFFFF);
        Put32(h + 16, 0);
        Put32(h + 16, static_cast<std::uint32_t>(crc32(0, h, 92)));
    }
    DriveLayout layout;
    TableCondition condition;
    ASSERT_EQ(ReadPartitionTable(Reader(disk), 512, disk.Bytes().size(), layout, condition), 0);
    EXPECT_TRUE(condition.damaged);
    EXPECT_TRUE(layout.Entries.empty());
}

TEST(GptTableTest, EntryPastTheEndOrReversed) {
    // On a 20000-sector disk the first entry ends at sector 40000, past the end; the second one
    // ends before it starts.
    DiskImage disk = GptDisk(20000, {{kLinuxData, 2048, 40000, 0}, {kLinuxData, 5000, 4000, 0}});
    DriveLayout layout;
    TableCondition condition;
    ASSERT_EQ(ReadPartitionTable(Reader(disk), 512, disk.Bytes().size(), layout, condition), 0);
    // The entry that runs past the end is kept and reported as PartitionPastEnd.
    EXPECT_TRUE(condition.damaged);
    EXPECT_EQ(condition.problem, Msg::PartitionPastEnd);
    EXPECT_EQ(layout.Entries.size(), 1u); // the reversed entry is left out
}

// What the partitioning tool says of the disk: its verdict is independent of
// the code under test.
std::string Verified(const DiskImage& disk) {
    // Writes the image to a temporary file and returns everything sgdisk -v prints for it, stderr
    // included. If sgdisk cannot start, the returned message cannot contain the success text the
    // caller searches for.
    TempDir dir;
    disk.Save(dir.File("disk"));
    std::string output;
    FILE* pipe = ::popen(("sgdisk -v '" + dir.File("disk") + "' 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return "sgdisk did not start";
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    ::pclose(pipe);
    return output;
}

// An image of a GPT disk written onto a disk: the backup table at the image's
// end is not at the disk's end when the sizes differ, and is missing when only
// the used sectors were written. It is put at the disk's end, as partitioning
// tools do, unless a partition lies there.
TEST(GptBackupTest, BackupLandsAtTheEndOfTheDisk) {
    // Each case builds a GPT image of imageSectors with one partition from 2048 to partitionEnd,
    // copies its first `copied` sectors onto a blank disk of diskSectors, and expects result. In
    // the no-room case the backup needs sectors 4967 to 4999 of the 5000-sector disk, but the
    // partition reaches 4990.
    struct Case {
        const char* what;
        std::uint64_t imageSectors, partitionEnd, copied, diskSectors;
        GptBackupResult result;
    } const cases[] = {
        {"same disk", 8000, 5999, 8000, 8000, GptBackupResult::AlreadyRight},
        {"larger disk", 4000, 2999, 4000, 8000, GptBackupResult::Rebuilt},
        {"used sectors only", 8000, 2999, 3000, 8000, GptBackupResult::Rebuilt},
        {"smaller disk", 8000, 2999, 3000, 5000, GptBackupResult::Rebuilt},
        {"no room after the last partition", 8000, 4990, 4991, 5000, GptBackupResult::NoRoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DiskImage image = GptDisk(c.imageSectors, {{kLinuxData, 2048, c.partitionEnd, 0}});
        DiskImage disk(c.diskSectors);
        std::copy_n(image.Bytes().begin(), c.copied * 512, disk.Bytes().begin());
        // A copy to compare against in the cases where nothing may be written.
        const DiskImage before = disk;
        int writes = 0;
        // Counts writes and applies them to disk, which the reader made by Reader(disk) then sees.
        DiskWriter write = [&](std::uint64_t offset, std::span<const std::uint8_t> data) {
            ++writes;
            std::copy(data.begin(), data.end(), disk.Bytes().begin() + static_cast<std::ptrdiff_t>(offset));
            return 0;
        };
        // Starts at -1 so the check below shows that MendGptBackup set it to 0.
        int error = -1;
        EXPECT_EQ(MendGptBackup(Reader(disk), write, 512, c.diskSectors, error), c.result);
        EXPECT_EQ(error, 0);
        if (c.result != GptBackupResult::Rebuilt) {
            EXPECT_EQ(writes, 0);
            EXPECT_EQ(disk.Bytes(), before.Bytes());
            continue;
        }
        EXPECT_NE(Verified(disk).find("No problems found"), std::string::npos) << Verified(disk);
        // Everything before the backup is as written, but for the primary header.
        EXPECT_TRUE(std::equal(disk.Bytes().begin() + 1024, disk.Bytes().begin() + (c.diskSectors - 33) * 512,
                               before.Bytes().begin() + 1024));
        // The backup alone tells the partitions.
        disk.Sector(1)[0] ^= 0xFF;
        // The line above spoils the primary header's signature, so this read can only use the
        // backup rebuilt at the disk's end.
        DriveLayout layout;
        TableCondition condition;
        ASSERT_EQ(ReadPartitionTable(Reader(disk), 512, disk.Bytes().size(), layout, condition), 0);
        EXPECT_FALSE(condition.damaged);
        ASSERT_EQ(layout.Entries.size(), 1u);
        EXPECT_EQ(layout.Entries[0].StartingOffset, 2048u * 512);
    }
}

TEST(GptBackupTest, NoTableOrFailingWrites) {
    // A disk with only a master boot record holding one partition at sector 2048. With no GPT to
    // mend, the writer must never be called.
    DiskImage mbr(8000);
    mbr.Entry(0, 0, 0x80, 0x83, 2048, 2000);
    int error = -1;
    const DiskWriter never = [](std::uint64_t, std::span<const std::uint8_t>) {
        ADD_FAILURE() << "written";
        return 0;
    };
    EXPECT_EQ(MendGptBackup(Reader(mbr), never, 512, 8000, error), GptBackupResult::NoTable);

    // A 4000-sector image on an 8000-sector disk leaves the backup at sector 3999, so a rebuild is
    // attempted. The failing writer makes the call return Failed and pass EIO out through error.
    const DiskImage image = GptDisk(4000, {{kLinuxData, 2048, 2999, 0}});
    DiskImage disk(8000);
    std::copy(image.Bytes().begin(), image.Bytes().end(), disk.Bytes().begin());
    const DiskWriter failing = [](std::uint64_t, std::span<const std::uint8_t>) { return EIO; };
    EXPECT_EQ(MendGptBackup(Reader(disk), failing, 512, 8000, error), GptBackupResult::Failed);
    EXPECT_EQ(error, EIO);
}

} // namespace
