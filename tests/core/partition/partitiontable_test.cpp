// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/partition/partitiontable.h"

#include "support/diskimage.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace {

// Reads from an in-memory disk; sectors in `failing` cannot be read.
struct MemoryDisk {
    // Keeps a reference to disk, so the image must outlive this object. failing lists the sector
    // numbers whose reads fail.
    explicit MemoryDisk(DiskImage& disk, std::set<std::uint64_t> failingSectors = {})
        : image(disk), failing(std::move(failingSectors)) {}
    DiskImage& image;
    std::set<std::uint64_t> failing;
    // Counts every read call, failed ones included, so tests can bound how much reading a table
    // takes.
    int reads = 0;

    // The reader captures this, so the MemoryDisk must outlive the reader. sectorSize is used only
    // to turn offsets into sector numbers for the failing set.
    DiskReader Reader(std::uint32_t sectorSize = 512) {
        return [this, sectorSize](std::uint64_t offset, std::span<std::uint8_t> out) {
            ++reads;
            // Only the sector the read starts in is checked, so a read that starts in a good
            // sector and runs into a failing one still succeeds.
            if (failing.count(offset / sectorSize)) {
                return EIO;
            }
            // Reads that run past the end of the image also fail with EIO.
            if (offset + out.size() > image.Bytes().size()) {
                return EIO;
            }
            std::memcpy(out.data(), image.Bytes().data() + offset, out.size());
            return 0;
        };
    }
};

// Positions and lengths are in sectors. boot is the expected BootIndicator: the tests below expect
// 1 for an entry whose boot byte is 0x80 and 0 otherwise.
struct Expected {
    std::uint64_t startSector, sectors;
    std::uint32_t hidden;
    std::uint8_t type, boot;
};

// Compares the entries in order, empty ones included, turning sector values into bytes with
// sectorSize. A count mismatch stops the check before any indexing.
void ExpectEntries(const DriveLayout& layout, std::vector<Expected> expected,
                   std::uint32_t sectorSize = 512) {
    ASSERT_EQ(layout.Entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const CPartitionInfo& e = layout.Entries[i];
        EXPECT_EQ(e.StartingOffset, expected[i].startSector * sectorSize) << "entry " << i;
        EXPECT_EQ(e.PartitionLength, expected[i].sectors * sectorSize) << "entry " << i;
        EXPECT_EQ(e.HiddenSectors, expected[i].hidden) << "entry " << i;
        EXPECT_EQ(e.PartitionType, expected[i].type) << "entry " << i;
        EXPECT_EQ(e.BootIndicator, expected[i].boot) << "entry " << i;
    }
}

TEST(PartitionTableTest, MasterBootRecordAndChainOfExtendedBootRecords) {
    DiskImage disk(20000);
    // Arguments as used throughout: the sector holding the table, the slot from 0 to 3, the boot
    // byte, the type, and the start sector and sector count as stored in that slot.
    disk.Entry(0, 0, 0x80, 0x0C, 63, 1000)
        .Entry(0, 1, 0x00, 0x83, 1063, 2000)
        .Entry(0, 2, 0x00, 0x0F, 3063, 10000);
    // First logical partition 63 sectors into its boot record, then a link to the
    // second boot record, counted from the start of the extended partition.
    disk.Entry(3063, 0, 0, 0x07, 63, 3000).Entry(3063, 1, 0, 0x05, 3063, 4063);
    // The second boot record sits where the link points: the extended start 3063 plus 3063 gives
    // 6126.
    disk.Entry(6126, 0, 0, 0x0B, 63, 4000);
    // Stored least significant byte first, starting at offset 440.
    disk.Sector(0)[440] = 0x78; // disk signature 0x12345678
    disk.Sector(0)[441] = 0x56;
    disk.Sector(0)[442] = 0x34;
    disk.Sector(0)[443] = 0x12;
    MemoryDisk memory(disk);
    DriveLayout layout;
    TableCondition condition;
    ASSERT_EQ(ReadPartitionTable(memory.Reader(), 512, disk.Bytes().size(), layout, condition), 0);
    EXPECT_TRUE(condition.hasTable);
    EXPECT_FALSE(condition.damaged);
    EXPECT_EQ(layout.Signature, 0x12345678u);
    // Four entries per table: the master boot record, then the boot records at 3063 and 6126.
    // Logical starts become absolute (3063 + 63 = 3126, 6126 + 63 = 6189), while hidden sectors
    // keep the stored relative value; for the link, 3063 is its offset from the extended start.
    ExpectEntries(layout, {{63, 1000, 63, 0x0C, 1},
                           {1063, 2000, 1063, 0x83, 0},
                           {3063, 10000, 3063, 0x0F, 0},
                           {0, 0, 0, 0, 0},
                           {3126, 3000, 63, 0x07, 0},
                           {6126, 4063, 3063, 0x05, 0},
                           {0, 0, 0, 0, 0},
                           {0, 0, 0, 0, 0},
                           {6189, 4000, 63, 0x0B, 0},
                           {0, 0, 0, 0, 0},
                           {0, 0, 0, 0, 0},
                           {0, 0, 0, 0, 0}});
    PartitionList list;
    // The first partition counts from sector 0 to its end, 1063 sectors. The extended and link
    // entries are neither counted nor listed, which leaves four partitions.
    EXPECT_EQ(BuildPartitionList(layout, true, 512, list), (1063 + 2000 + 63 + 3000 + 63 + 4000) * 512ull);
    EXPECT_EQ(list.size(), 4u);
}

TEST(PartitionTableTest, DisksWithoutTable) {
    TableCondition condition;
    DriveLayout layout;
    {
        // A zeroed disk has no 0x55AA signature, so it holds no table, yet the read still returns
        // 0.
        DiskImage blank(100);
        MemoryDisk memory(blank);
        ASSERT_EQ(ReadPartitionTable(memory.Reader(), 512, blank.Bytes().size(), layout, condition), 0);
        EXPECT_FALSE(condition.hasTable);
        EXPECT_TRUE(layout.Entries.empty());
    }
    {
        // The boot sector of a disk formatted without partitions also ends with
        // 0x55AA; its code where a table would be has other boot indicators.
        DiskImage superfloppy(2880);
        std::memcpy(superfloppy.Sector(0) + 3, "MSDOS5.0", 8);
        // Filling bytes 446 to 509 with i * 37 modulo 256 makes the four boot bytes 0x76, 0xC6, 22
        // and 102. None of them is 0 or 0x80, so the table is refused despite the signature.
        for (int i = 446; i < 510; ++i) {
            superfloppy.Sector(0)[i] = static_cast<std::uint8_t>(i * 37);
        }
        superfloppy.Signature(0);
        MemoryDisk memory(superfloppy);
        ASSERT_EQ(ReadPartitionTable(memory.Reader(), 512, superfloppy.Bytes().size(), layout, condition), 0);
        EXPECT_FALSE(condition.hasTable);
        EXPECT_TRUE(layout.Entries.empty());
    }
}

TEST(PartitionTableTest, UnreadableFirstSectorIsAnError) {
    DiskImage disk(100);
    MemoryDisk memory(disk, {0});
    DriveLayout layout;
    TableCondition condition;
    // Failing to read sector 0 comes back as the returned error. Unreadable boot records later in
    // the chain are reported through the condition instead.
    EXPECT_EQ(ReadPartitionTable(memory.Reader(), 512, disk.Bytes().size(), layout, condition), EIO);
}

// build writes tables onto a 2000-sector disk; problem and entries are what the read must report
// and keep.
struct HostileCase {
    const char* name;
    void (*build)(DiskImage&);
    Msg problem;
    std::size_t entries;
};

TEST(PartitionTableTest, HostileTablesEndWithAReasonAndNeverLoop) {
    const HostileCase cases[] = {
        {"chain back to the first boot record",
         [](DiskImage& d) {
             // The extended entry points at 100. The boot record there links 200 past the extended
             // start, to 300, whose link of 0 leads back to 100. Reading stops on the revisit with
             // 12 entries from three tables.
             d.Entry(0, 0, 0, 0x05, 100, 1000);
             d.Entry(100, 0, 0, 0x83, 10, 50).Entry(100, 1, 0, 0x05, 200, 100);
             d.Entry(300, 0, 0, 0x83, 10, 50).Entry(300, 1, 0, 0x05, 0, 100); // back to sector 100
         },
         Msg::PartitionChainLoops, 12},
        {"boot record that links to itself",
         [](DiskImage& d) {
             d.Entry(0, 0, 0, 0x0F, 100, 1000);
             // A link of 0 points back at this same boot record, so only the master boot record
             // and this one are read, giving 8 entries.
             d.Entry(100, 0, 0, 0x83, 10, 50).Entry(100, 1, 0, 0x05, 0, 100);
         },
         Msg::PartitionChainLoops, 8},
        {"chain longer than the layout holds",
         [](DiskImage& d) {
             d.Entry(0, 0, 0, 0x05, 100, 1900);
             // Forty boot records at 100 + 40i, each linking 40(i + 1) past 100, which is the next
             // one. Reading stops when the layout is full at 112 entries: the master boot record
             // plus 27 boot records.
             for (std::uint32_t i = 0; i < 40; ++i) {
                 d.Entry(100 + 40 * i, 0, 0, 0x83, 1, 10).Entry(100 + 40 * i, 1, 0, 0x05, 40 * (i + 1), 40);
             }
         },
         Msg::PartitionTableTooLong, 112},
        {"chain that leaves the disk",
         [](DiskImage& d) {
             d.Entry(0, 0, 0, 0x05, 100, 1000);
             // 0x7FFFFFFF sectors past 100 is far beyond the 2000-sector disk. The link is kept
             // among the 8 entries but is not followed.
             d.Entry(100, 0, 0, 0x83, 10, 50).Entry(100, 1, 0, 0x05, 0x7FFFFFFF, 100);
         },
         Msg::PartitionPastEnd, 8},
        {"partition past the end of the disk",
         [](DiskImage& d) { d.Entry(0, 0, 0, 0x83, 2048, 0xFFFFFFF0u); }, Msg::PartitionPastEnd, 4},
        {"overlapping partitions",
         [](DiskImage& d) { d.Entry(0, 0, 0, 0x83, 100, 500).Entry(0, 1, 0, 0x07, 400, 500); },
         Msg::PartitionsOverlap, 4},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        DiskImage disk(2000);
        c.build(disk);
        MemoryDisk memory(disk);
        DriveLayout layout;
        TableCondition condition;
        ASSERT_EQ(ReadPartitionTable(memory.Reader(), 512, disk.Bytes().size(), layout, condition), 0);
        EXPECT_TRUE(condition.hasTable);
        EXPECT_TRUE(condition.damaged);
        EXPECT_EQ(condition.problem, c.problem);
        EXPECT_EQ(layout.Entries.size(), c.entries);
        EXPECT_LE(layout.Entries.size(), DriveLayout::kMaxEntries);
        // Reading must stay bounded, at fewer than 40 reads even for the forty-record chain.
        EXPECT_LT(memory.reads, 40);
    }
}

TEST(PartitionTableTest, UnreadableBootRecordKeepsWhatWasRead) {
    DiskImage disk(2000);
    // The extended entry at 100 leads to a boot record that links to sector 300, which cannot be
    // read. The 8 entries from the first two tables are kept, and EIO is recorded as the error
    // code.
    disk.Entry(0, 0, 0, 0x83, 1, 50).Entry(0, 1, 0, 0x05, 100, 1000);
    disk.Entry(100, 0, 0, 0x83, 10, 50).Entry(100, 1, 0, 0x05, 200, 100);
    MemoryDisk memory(disk, {300});
    DriveLayout layout;
    TableCondition condition;
    ASSERT_EQ(ReadPartitionTable(memory.Reader(), 512, disk.Bytes().size(), layout, condition), 0);
    EXPECT_TRUE(condition.damaged);
    EXPECT_EQ(condition.problem, Msg::PartitionChainUnreadable);
    EXPECT_EQ(condition.errorCode, static_cast<std::uint32_t>(EIO));
    EXPECT_EQ(layout.Entries.size(), 8u);
}

TEST(PartitionTableTest, LargeSectors) {
    // With 4096-byte sectors, sector values scale by 4096, so the partition at sector 256 starts
    // at byte 1048576.
    DiskImage disk(1000, 4096);
    disk.Entry(0, 0, 0x80, 0x83, 256, 500);
    MemoryDisk memory(disk);
    DriveLayout layout;
    TableCondition condition;
    ASSERT_EQ(ReadPartitionTable(memory.Reader(4096), 4096, disk.Bytes().size(), layout, condition), 0);
    ExpectEntries(layout, {{256, 500, 256, 0x83, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
                  4096);
}

TEST(PartitionTableTest, MasterBootRecordEntries) {
    DriveLayout layout;
    CPartitionInfo first;
    first.StartingOffset = 2048 * 512;
    first.PartitionLength = 100000 * 512;
    first.PartitionType = 0x0C;
    first.BootIndicator = 1;
    // Sector 20000000, with 255 heads and 63 sectors per track, is on cylinder 1244, past the 1023
    // the CHS fields can hold.
    CPartitionInfo beyondChs; // past cylinder 1023
    beyondChs.StartingOffset = 20000000ull * 512;
    beyondChs.PartitionLength = 1000 * 512;
    beyondChs.PartitionType = 0x83;
    layout.Entries = {first, CPartitionInfo(), beyondChs};
    std::array<std::uint8_t, 66> table{};
    // The table is four 16-byte entries followed by the 0x55AA signature in bytes 64 and 65.
    ASSERT_TRUE(EncodeMbrEntries(layout, 512, 0, 0, table));
    // Sector 2048 with 255 heads and 63 sectors: cylinder 0, head 32, sector 33.
    const std::uint8_t expectedFirst[16] = {0x80, 32,   33, 0, 0x0C, 0xFE, 0xFF, 6,
                                            0x00, 0x08, 0,  0, 0xA0, 0x86, 0x01, 0x00};
    // End at sector 102047: cylinder 6, head 89, sector 53... checked byte by byte below.
    EXPECT_EQ(std::vector<std::uint8_t>(table.begin(), table.begin() + 5),
              std::vector<std::uint8_t>(expectedFirst, expectedFirst + 5));
    // The last sector is 102047 = 6 × 16065 + 5657, and 5657 = 89 × 63 + 50. That gives cylinder
    // 6, head 89, sector 51, which the checks compute from the formula.
    const std::uint64_t last = 2048 + 100000 - 1;
    EXPECT_EQ(table[5], last / 63 % 255);
    EXPECT_EQ(table[6], last % 63 + 1);
    EXPECT_EQ(table[7], last / (255 * 63));
    // Bytes 8 to 15 hold the start 2048 (00 08 00 00) and the count 100000 (A0 86 01 00), least
    // significant byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(table.begin() + 8, table.begin() + 16),
              std::vector<std::uint8_t>(expectedFirst + 8, expectedFirst + 16));
    for (int i = 16; i < 32; ++i) {
        EXPECT_EQ(table[i], 0) << i; // the empty entry stays empty
    }
    // The third entry starts at offset 32, so its start CHS is bytes 33 to 35 and its end CHS is
    // bytes 37 to 39. Both hold the capped value because the partition lies past cylinder 1023.
    const std::uint8_t capped[3] = {0xFE, 0xFF, 0xFF};
    EXPECT_TRUE(std::equal(capped, capped + 3, table.begin() + 33));
    EXPECT_TRUE(std::equal(capped, capped + 3, table.begin() + 37));
    EXPECT_EQ(table[64], 0x55);
    EXPECT_EQ(table[65], 0xAA);

    // 1000 bytes is not a multiple of 512, so encoding refuses the layout.
    layout.Entries[0].StartingOffset = 1000; // not on a sector boundary
    EXPECT_FALSE(EncodeMbrEntries(layout, 512, 0, 0, table));
}

} // namespace

namespace {

// Random tables, biased towards entries that point into the small disk so that
// chains are followed: whatever they hold, reading ends quickly and stays within
// the layout's room.
TEST(PartitionTableTest, RandomTablesNeverLoopOrOverflow) {
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    // A shift-and-xor generator started from a fixed seed, so each run builds the same 3000 disks
    // and a failing round number can be replayed.
    auto next = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    // On a 64-sector disk, starts drawn below 72 make most links land on the disk and some just
    // past it.
    constexpr std::uint64_t kSectors = 64;
    for (int round = 0; round < 3000; ++round) {
        DiskImage disk(kSectors);
        for (std::uint64_t sector = 0; sector < kSectors; ++sector) {
            // About one sector in three gets a table.
            if (next() % 3 != 0) {
                continue;
            }
            for (int i = 0; i < 4; ++i) {
                // The last type in the list is a random byte.
                const std::uint8_t types[] = {
                    0x00, 0x05, 0x0F, 0x83, 0x07, 0xEE, static_cast<std::uint8_t>(next())};
                // The boot byte is random one time in four and zero otherwise. The count is a full
                // random value cut to 32 bits one time in four, and otherwise below 64.
                disk.Entry(sector, i, next() % 4 == 0 ? static_cast<std::uint8_t>(next()) : 0x00,
                           types[next() % std::size(types)],
                           static_cast<std::uint32_t>(next() % (kSectors + 8)),
                           static_cast<std::uint32_t>(next() % 4 == 0 ? next() : next() % kSectors));
            }
            // About one written sector in eight also gets the GPT header signature over its first
            // 8 bytes, so GPT parsing meets garbage headers.
            if (next() % 8 == 0) {
                std::memcpy(disk.Sector(sector), "EFI PART", 8);
            }
        }
        MemoryDisk memory(disk);
        DriveLayout layout;
        TableCondition condition;
        // Sector 0 is always readable here, so the read must return 0 whatever the tables hold.
        ASSERT_EQ(ReadPartitionTable(memory.Reader(), 512, disk.Bytes().size(), layout, condition), 0);
        ASSERT_LE(layout.Entries.size(), DriveLayout::kMaxEntries);
        ASSERT_LE(memory.reads, 40) << "round " << round;
        PartitionList list;
        BuildPartitionList(layout, true, 512, list);
        // Building the list from any such layout must give no more partitions than there are
        // entries.
        ASSERT_LE(list.size(), layout.Entries.size());
    }
}

} // namespace
