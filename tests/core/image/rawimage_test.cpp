// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/rawimage.h"

#include "core/util/bytes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Head = std::vector<std::uint8_t>;

// A head of kRawProbeSize zero bytes: no boot signature, no partition table and no file system
// marks.
Head Blank() {
    return Head(kRawProbeSize, 0);
}

// 0x55 0xAA at bytes 510–511 is the boot sector signature. Without it, the partition table and FAT
// fields are not considered.
Head WithSignature(Head h) {
    h[510] = 0x55;
    h[511] = 0xAA;
    return h;
}

// An MBR holds four 16-byte slots from byte 446. Byte 0 is the boot indicator, byte 4 the type,
// bytes 8 and 12 the little-endian start sector and sector count.
void Entry(Head& h, int slot, std::uint8_t boot, std::uint8_t type, std::uint32_t start,
           std::uint32_t count) {
    std::uint8_t* e = h.data() + 446 + 16 * slot;
    e[0] = boot;
    e[4] = type;
    PutLe32(e + 8, start);
    PutLe32(e + 12, count);
}

// FAT12/16 boot sector fields: the serial at 39, the 11-byte label at 43 and the file system name
// at 54. The label's trailing spaces are trimmed when read ("MY LABEL").
Head FatBootSector() {
    Head h = WithSignature(Blank());
    std::memcpy(h.data() + 43, "MY LABEL   ", 11);
    PutLe32(h.data() + 39, 0x12345678);
    std::memcpy(h.data() + 54, "FAT12   ", 8);
    return h;
}

// FAT32 moves the same three fields to 67, 71 and 82. The 0xE8 at 446 is neither 0x00 nor 0x80 as
// a boot indicator, so the sector is not taken for a partition table.
Head Fat32BootSector() {
    Head h = WithSignature(Blank());
    std::memcpy(h.data() + 71, "BIG VOLUME ", 11);
    PutLe32(h.data() + 67, 0xCAFEF00D);
    std::memcpy(h.data() + 82, "FAT32   ", 8);
    h[446] = 0xE8; // boot code where an MBR would hold its first entry
    return h;
}

// The ext2 superblock starts at byte 1024. Its magic 0xEF53 sits at 1080, and the log block size
// at 1048: 2 means 1024 << 2 = 4096-byte blocks. The free block count at 1036 is 10, giving 40960
// free bytes, and the volume name is at 1144.
Head Ext2() {
    Head h = Blank();
    h[1080] = 0x53;
    h[1081] = 0xEF;
    PutLe32(h.data() + 1048, 2); // 4096-byte blocks
    PutLe32(h.data() + 1036, 10);
    std::memcpy(h.data() + 1144, "rootfs", 6);
    return h;
}

// Slot 0 is a bootable type 0x06 entry at sector 63 with 1000 sectors; slot 1 is type 0x83 at 2048
// with 500.
Head TwoPartitionMbr() {
    Head h = WithSignature(Blank());
    Entry(h, 0, 0x80, 0x06, 63, 1000);
    Entry(h, 1, 0x00, 0x83, 2048, 500);
    return h;
}

struct Expect {
    std::string type;
    std::uint32_t icon;
    std::uint64_t total, used;
    std::uint32_t block;
    std::string fs, label;
    std::uint32_t serial;
    std::uint64_t free;
    std::size_t partitions;
};

struct RawCase {
    const char* what;
    std::uint64_t size;
    Head head;
    Expect expected;
};

// Sector counts are the size divided by 512, rounded down. So 1474561 bytes still give 2880
// sectors and a floppy, 1000 bytes give 1 sector, and 0 bytes give 0. The 360 KB floppy has 720
// sectors and a 4608-byte block (9 × 512). Sizes outside the floppy ranges become "Unknown Disk"
// with icon 6 unless a valid MBR makes them a "Physical Drive" with icon 7.
TEST(RawImageTest, DerivesDriveFacts) {
    const RawCase cases[] = {
        {"1.44 MB floppy",
         1474560,
         FatBootSector(),
         {"Floppy Disk", 4, 2880, 2880, 9216, "FAT12", "MY LABEL", 0x12345678, 0, 0}},
        {"floppy one byte longer", 1474561, Blank(), {"Floppy Disk", 4, 2880, 2880, 9216, "", "", 0, 0, 0}},
        {"360 KB floppy", 368640, Blank(), {"Floppy Disk", 4, 720, 720, 4608, "", "", 0, 0, 0}},
        {"outside every floppy range",
         1484800,
         Blank(),
         {"Unknown Disk", 6, 2900, 2900, 1024, "", "", 0, 0, 0}},
        {"10 MiB without signature",
         10485760,
         Blank(),
         {"Unknown Disk", 6, 20480, 20480, 10240, "", "", 0, 0, 0}},
        {"whole disk",
         10485760,
         TwoPartitionMbr(),
         // U = (63 + 1000) × 512 for the first slot + 500 × 512 for the second
         {"Physical Drive", 7, 20480, 1563, 10240, "", "", 0, 0, 2}},
        {"superfloppy FAT32",
         104857600,
         Fat32BootSector(),
         {"Unknown Disk", 6, 204800, 204800, 104448, "FAT32", "BIG VOLUME", 0xCAFEF00D, 0, 0}},
        {"ext2",
         104857600,
         Ext2(),
         {"Unknown Disk", 6, 204800, 204800, 104448, "Linux Ext2/Ext3", "rootfs", 0, 40960, 0}},
        {"tiny file", 1000, Blank(), {"Unknown Disk", 6, 1, 1, 512, "", "", 0, 0, 0}},
        {"empty file", 0, Head(), {"Unknown Disk", 6, 0, 0, 512, "", "", 0, 0, 0}},
    };
    // A fresh DriveInfo and PartitionList are used for each case, so nothing carries over from an
    // earlier case.
    for (const RawCase& c : cases) {
        DriveInfo d;
        PartitionList p;
        DetectRawImage(c.size, c.head, d, p);
        EXPECT_EQ(d.DRIVETYPE, c.expected.type) << c.what;
        EXPECT_EQ(d.DRIVETYPEICON, c.expected.icon) << c.what;
        EXPECT_EQ(d.BYTESPERSEC, 512u) << c.what;
        EXPECT_EQ(d.SECTORSTOTAL, c.expected.total) << c.what;
        EXPECT_EQ(d.SECTORSUSED, c.expected.used) << c.what;
        EXPECT_EQ(d.BUFFERSIZE, c.expected.block) << c.what;
        EXPECT_EQ(d.FILESYSTEMNAME, c.expected.fs) << c.what;
        EXPECT_EQ(d.VOLUMENAME, c.expected.label) << c.what;
        EXPECT_EQ(d.VOLUMESERIAL, c.expected.serial) << c.what;
        EXPECT_EQ(d.FREEDISKSPACE, c.expected.free) << c.what;
        EXPECT_EQ(p.size(), c.expected.partitions) << c.what;
        // FloppyFlag is 1 exactly when the drive type is "Floppy Disk".
        EXPECT_EQ(d.Formatter.FloppyFlag, c.expected.type == "Floppy Disk" ? 1u : 0u) << c.what;
    }
}

// Slots become entries numbered from 1, in slot order. Sector values are turned into byte offsets:
// 63 × 512 and 1000 × 512.
TEST(RawImageTest, MbrEntriesBecomePartitions) {
    DriveInfo d;
    PartitionList p;
    DetectRawImage(10485760, TwoPartitionMbr(), d, p);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].PartitionNumber, 1u);
    EXPECT_EQ(p[0].StartingOffset, 63u * 512);
    EXPECT_EQ(p[0].PartitionLength, 1000u * 512);
    EXPECT_EQ(p[0].BootIndicator, 0x80);
    EXPECT_EQ(p[0].PartitionType, 0x06);
    EXPECT_EQ(p[1].PartitionNumber, 2u);
    EXPECT_EQ(p[1].PartitionType, 0x83);
    // The second entry starts at sector 2048, yet its HiddenSectors stays 0.
    EXPECT_EQ(p[1].HiddenSectors, 0u);
}

// When slot 0 is empty, used sectors are the sum of the counts: 100 + 50 = 150. When slot 0 is
// used, its start is added: 2048 + 100 = 2148. A claim of 1 + 0xFFFFFFFF sectors on a 20480-sector
// image is cut to 20480.
TEST(RawImageTest, UsedSpaceRules) {
    struct Case {
        const char* what;
        std::vector<std::array<std::uint32_t, 3>> entries; // slot, start, count
        std::uint64_t used;
    };
    const Case cases[] = {
        {"first slot empty: lengths only", {{1, 2048, 100}, {3, 4096, 50}}, 150},
        {"first slot counts from the start", {{0, 2048, 100}}, 2148},
        {"claims beyond the image are cut to its end", {{0, 1, 0xFFFFFFFF}}, 20480},
    };
    for (const Case& c : cases) {
        Head h = WithSignature(Blank());
        for (const auto& e : c.entries) {
            Entry(h, static_cast<int>(e[0]), 0, 0x83, e[1], e[2]);
        }
        DriveInfo d;
        PartitionList p;
        DetectRawImage(10485760, h, d, p);
        EXPECT_EQ(d.DRIVETYPE, "Physical Drive") << c.what;
        EXPECT_EQ(d.SECTORSUSED, c.used) << c.what;
    }
}

// Slot 3's boot indicator 0x12 is neither 0x00 nor 0x80. The whole table is refused, although
// slots 0 and 1 are valid, so the image gets no partitions and stays an "Unknown Disk".
TEST(RawImageTest, BadBootIndicatorMeansNoPartitionTable) {
    Head h = TwoPartitionMbr();
    h[446 + 16 * 3] = 0x12;
    DriveInfo d;
    PartitionList p;
    DetectRawImage(10485760, h, d, p);
    EXPECT_EQ(d.DRIVETYPE, "Unknown Disk");
    EXPECT_TRUE(p.empty());
}

// "NTFS    " at byte 3 names the file system with its trailing spaces trimmed. No label or serial
// is read for NTFS.
TEST(RawImageTest, NtfsHasNameOnly) {
    Head h = WithSignature(Blank());
    std::memcpy(h.data() + 3, "NTFS    ", 8);
    h[446] = 0x33; // not an MBR
    DriveInfo d;
    PartitionList p;
    DetectRawImage(10485760, h, d, p);
    EXPECT_EQ(d.FILESYSTEMNAME, "NTFS");
    EXPECT_TRUE(d.VOLUMENAME.empty());
    EXPECT_EQ(d.VOLUMESERIAL, 0u);
}

} // namespace
