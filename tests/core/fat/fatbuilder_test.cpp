// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/fatbuilder.h"

#include "bootfilefixtures.h"
#include "core/boot/bootcodetemplates.h"
#include "fatview.h"
#include "platform/testing/testdevicesystem.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// 8192 sectors of 512 bytes are 4 MiB.
constexpr std::uint64_t kDiskSectors = 8192; // 4 MiB
// Used both as the partition's byte offset and as its hidden sector count.
constexpr std::uint32_t kStart = 32;         // the partition begins at the second track

// Copies a boot code piece into a vector so that EXPECT_EQ can compare and print it.
std::vector<std::uint8_t> Piece(BootCodeSlot slot) {
    const auto piece = BootCodePiece(slot);
    return std::vector<std::uint8_t>(piece.begin(), piece.end());
}

// Copies n bytes from at. The caller keeps the range inside bytes.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t n) {
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// A played USB stick of 4 MiB whose every sector holds a pattern, so that any
// byte the builder writes or leaves alone can be told.
class FatBuilderTest : public testing::Test {
protected:
    // Fills every sector with its pattern, saves the image and keeps its bytes for later
    // whole-disk comparisons. It then registers the image as sdb on a USB bus in the test device
    // system and creates the empty folder that system files are copied from.
    FatBuilderTest() {
        DiskImage image(kDiskSectors);
        image.Pattern(0, kDiskSectors);
        m_path = m_dir.File("stick.img");
        image.Save(m_path);
        m_original = image.Bytes();
        m_system.AddDisk("sdb", m_path).facts.bus = "USB";
        m_files = m_dir.File("files");
        EXPECT_EQ(::mkdir(m_files.c_str(), 0755), 0);
    }

    // A bootable partition record at kStart. The length is not checked against the disk, which the
    // past-the-end case relies on.
    static CPartitionInfo Entry(std::uint8_t type, std::uint64_t sectors) {
        CPartitionInfo entry;
        entry.StartingOffset = kStart * 512;
        entry.PartitionLength = sectors * 512;
        entry.HiddenSectors = kStart;
        entry.PartitionType = type;
        entry.BootIndicator = 1;
        return entry;
    }

    // Opens the stick and formats a partition of `sectors` sectors.
    void Format(FatBuilder& builder, std::uint8_t type, std::uint64_t sectors) {
        // A fixed serial, so the boot sector can be checked byte for byte.
        builder.SetSerialSource([] { return 0x12345678u; });
        ASSERT_EQ(builder.Open("/dev/sdb"), 1) << builder.Error().Text;
        // Sectors of 512 bytes. The 32 and 16 come back at boot sector offsets 24 and 26.
        ASSERT_EQ(builder.SetPartitionFacts(Entry(type, sectors), 512, 32, 16), 1) << builder.Error().Text;
        ASSERT_EQ(builder.FormatPartition(), 1) << builder.Error().Text;
    }

    std::vector<std::uint8_t> Disk() const { return ReadWholeFile(m_path); }
    // Reads one sector by its absolute number on the disk, not relative to the partition.
    std::vector<std::uint8_t> DiskSector(std::uint64_t sector) const {
        std::vector<std::uint8_t> bytes(512);
        std::ifstream in(m_path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(sector * 512));
        in.read(reinterpret_cast<char*>(bytes.data()), 512);
        return bytes;
    }
    // Recomputes what a sector held before any write, so an untouched sector can be recognised.
    static std::vector<std::uint8_t> PatternSector(std::uint64_t sector) {
        std::vector<std::uint8_t> bytes(512);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = DiskImage::PatternByte(sector, i);
        }
        return bytes;
    }
    // FatView reads relative to kStart, so its sector numbers count from the partition's first
    // sector.
    FatView View() const { return FatView(m_path, kStart); }

    TempDir m_dir;
    std::string m_path;
    std::string m_files;
    std::vector<std::uint8_t> m_original;
    platform::TestDeviceSystem m_system;
};

// --------------------------------------------------------------------------
// Formatting
// --------------------------------------------------------------------------

struct FormatCase {
    const char* name;
    std::uint8_t type;
    std::uint64_t sectors;
    unsigned bits;
};

// The type byte picks the kind: 0x01 is FAT12, 0x0E and 0x06 are FAT16, 0x0C is FAT32. All four
// use 8160 sectors.
const FormatCase kFormats[] = {
    {"Fat12", 0x01, 8160, 12},
    {"Fat16", 0x0E, 8160, 16},
    {"Fat16FromType06", 0x06, 8160, 16},
    {"Fat32", 0x0C, 8160, 32},
};

class FatBuilderFormat : public FatBuilderTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(FatBuilderFormat, WritesBootRegionFatsAndAnEmptyRootAndNothingElse) {
    const FormatCase& c = GetParam();
    FatBuilder builder(m_system);
    Format(builder, c.type, c.sectors);
    ASSERT_EQ(builder.Close(), 1) << builder.Error().Text;

    const FatView v = View();
    ASSERT_EQ(v.Bits(), c.bits);
    EXPECT_EQ(v.TotalSectors(), c.sectors);
    // The serial sits three bytes into the extended fields: 36 + 3 = 39, or 64 + 3 = 67 for FAT32.
    EXPECT_EQ(v.U32(c.bits == 32 ? 67 : 39), 0x12345678u); // the serial
    EXPECT_EQ(v.U32(28), kStart);                          // hidden sectors
    EXPECT_EQ(v.U16(24), 32u);
    EXPECT_EQ(v.U16(26), 16u);

    // Both FATs alike: the media entry, entry 1 set, FAT32's root cluster ended, the rest free.
    const auto fat1 = v.Bytes(v.Reserved(), v.FatSectors());
    EXPECT_EQ(fat1, v.Bytes(v.Reserved() + v.FatSectors(), v.FatSectors()));
    // Entry 0 holds media byte 0xF8 in its low bits with all higher bits set, for each entry
    // width.
    EXPECT_EQ(v.Entry(0), c.bits == 12 ? 0xFF8u : c.bits == 16 ? 0xFFF8u : 0x0FFFFFF8u);
    EXPECT_TRUE(v.EndOfChain(v.Entry(1)));
    // FAT32's root directory occupies cluster 2 and ends there, so free clusters start at 3.
    const std::uint32_t firstFree = c.bits == 32 ? 3 : 2;
    if (c.bits == 32) {
        EXPECT_TRUE(v.EndOfChain(v.Entry(2)));
    }
    // Cluster numbers run from 2 through Clusters() + 1.
    for (std::uint32_t cluster = firstFree; cluster < v.Clusters() + 2; ++cluster) {
        ASSERT_EQ(v.Entry(cluster), 0u) << cluster;
    }

    // The whole root directory is cleared, and nothing after it is written.
    const std::uint32_t rootSectors = c.bits == 32 ? v.SectorsPerCluster() : 32;
    EXPECT_EQ(v.Bytes(v.RootSector(), rootSectors), std::vector<std::uint8_t>(rootSectors * 512, 0));
    // The first sector after the root, the start of the data area, must still hold its pattern:
    // data clusters are not cleared.
    const std::uint64_t afterRoot = kStart + v.RootSector() + rootSectors;
    EXPECT_EQ(DiskSector(afterRoot), PatternSector(afterRoot));
    EXPECT_EQ(DiskSector(0), PatternSector(0)); // the MBR is InstallBootCode's

    if (c.bits == 32) {
        const auto boot = v.Bytes(0, 1);
        // The backup boot sector at 6 equals sector 0, FSInfo at 1 equals its copy at 7, and the
        // second boot sector at 2 equals its copy at 8.
        EXPECT_EQ(v.Bytes(6, 1), boot);
        EXPECT_EQ(v.Bytes(1, 1), v.Bytes(7, 1));
        EXPECT_EQ(Slice(v.Bytes(2, 1), 0, 512), Piece(kFat32FormatSecondSlot));
        EXPECT_EQ(v.Bytes(8, 1), v.Bytes(2, 1));
        const FatView& info = v;
        EXPECT_EQ(info.U32(512 + 0), 0x41615252u);
        // The next free cluster is 3, right after the root directory's cluster.
        EXPECT_EQ(info.U32(512 + 488), v.Clusters() - 1); // free: all but the root directory's
        EXPECT_EQ(info.U32(512 + 492), 3u);
        // Sectors 3 to 5 and 9 up to 37, the last of the 38 reserved sectors, stay zero. Only a
        // sample of them is checked.
        for (std::uint32_t s : {3u, 4u, 5u, 9u, 37u}) {
            EXPECT_EQ(v.Bytes(s, 1), std::vector<std::uint8_t>(512, 0)) << "reserved sector " << s;
        }
    } else {
        // Sectors 1 to 7 of the 8 reserved sectors are zero.
        for (std::uint32_t s = 1; s < 8; ++s) {
            EXPECT_EQ(v.Bytes(s, 1), std::vector<std::uint8_t>(512, 0)) << "reserved sector " << s;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, FatBuilderFormat, testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FatBuilderTest, FormatRefusesWhatItCannotMake) {
    FatBuilder builder(m_system);
    ASSERT_EQ(builder.Open("/dev/sdb"), 1);
    // A non-FAT type is refused already by SetPartitionFacts, and FormatPartition then fails as
    // well.
    EXPECT_EQ(builder.SetPartitionFacts(Entry(0x83, 8160), 512, 32, 16), 0);
    EXPECT_EQ(builder.Error().Text, "The partition type 0x83 on /dev/sdb is no FAT file system.");
    EXPECT_EQ(builder.FormatPartition(), 0);

    // 40000 sectors are 20480000 bytes, which is 19.53 in units of 1048576, too large for FAT12.
    ASSERT_EQ(builder.SetPartitionFacts(Entry(0x01, 40000), 512, 32, 16), 1); // FAT12 above 16 MiB
    EXPECT_EQ(builder.FormatPartition(), 0);
    EXPECT_EQ(builder.Error().Text, "A FAT12 file system does not fit a partition of 19.53 MB.");

    // A partition of kDiskSectors starting at kStart ends 32 sectors past the disk. None of the
    // three refusals wrote anything.
    ASSERT_EQ(builder.SetPartitionFacts(Entry(0x0E, kDiskSectors), 512, 32, 16), 1); // past the end
    EXPECT_EQ(builder.FormatPartition(), 0);
    EXPECT_EQ(builder.Error().Text, "The partition reaches past the end of /dev/sdb.");
    EXPECT_EQ(Disk(), m_original);

    // Copying is refused until a format has succeeded.
    EXPECT_EQ(builder.CopyBootFile(m_files + "/X", "X          "), 0);
    EXPECT_EQ(builder.Error().Text, "The partition on /dev/sdb has not been formatted.");
}

TEST_F(FatBuilderTest, AFormatCutShortLeavesNoBootSector) {
    // The FAT starts after 8 reserved sectors, so this is its fourth sector. The boot sector is
    // left as it was and Layout() reports none, so a failed format cannot look like a file system.
    m_system.Get("sdb").unwritable = {kStart + 8 + 3}; // in the first FAT
    FatBuilder builder(m_system);
    ASSERT_EQ(builder.Open("/dev/sdb"), 1);
    ASSERT_EQ(builder.SetPartitionFacts(Entry(0x0E, 8160), 512, 32, 16), 1);
    EXPECT_EQ(builder.FormatPartition(), 0);
    EXPECT_EQ(builder.Error().Text, "Failed to write to /dev/sdb.\n\nInput/output error (error: 0x00000005)");
    EXPECT_EQ(DiskSector(kStart), PatternSector(kStart));
    EXPECT_FALSE(builder.Layout());
}

TEST_F(FatBuilderTest, WriteProtectedAndVanishedSticks) {
    m_system.Get("sdb").writeProtected = true;
    FatBuilder builder(m_system);
    EXPECT_EQ(builder.Open("/dev/sdb"), 0);
    // Only the start of the text is compared.
    EXPECT_EQ(builder.Error().Text.substr(0, 38), "The disk drive /dev/sdb is write prote");

    m_system.Get("sdb").writeProtected = false;
    Format(builder, 0x0E, 8160);
    // The stick vanishes after a good format, so the next write reports the drive gone.
    m_system.Remove("sdb");
    WriteWholeFile(m_files + "/IO.SYS", "io");
    EXPECT_EQ(builder.CopyBootFile(m_files + "/IO.SYS", "IO      SYS"), 0);
    EXPECT_EQ(builder.Error().Text.substr(0, 34), "The disk drive /dev/sdb is no long");
}

// --------------------------------------------------------------------------
// Boot code
// --------------------------------------------------------------------------

struct BootCodeCase {
    const char* name;
    std::uint8_t type;
    BootSystemFlags flags;
    BootCodeSlot code;
    std::optional<BootCodeSlot> second; // FAT32
};

// NT wins when NT and MS-DOS are both set, and MS-DOS wins over IBM. FAT12 and FAT16 with no
// system keep the format's own code. FAT32 with no system gets the MS-DOS loader and its second
// sector.
const BootCodeCase kBootCodes[] = {
    {"Fat12Nt", 0x01, {true, false, false}, kFat1216NtldrSlot, {}},
    {"Fat16NtBeforeMsDos", 0x0E, {true, true, false}, kFat1216NtldrSlot, {}},
    {"Fat16MsDos", 0x0E, {false, true, true}, kFat1216MsDosSlot, {}},
    {"Fat12Ibm", 0x01, {false, false, true}, kFat1216IbmSlot, {}},
    {"Fat16NoSystem", 0x0E, {}, kFat1216FormatSlot, {}},
    {"Fat32Nt", 0x0C, {true, false, false}, kFat32NtldrSlot, kFat32NtldrSecondSlot},
    {"Fat32MsDos", 0x0C, {false, true, false}, kFat32MsDosSlot, kFat32MsDosSecondSlot},
    {"Fat32NoSystem", 0x0C, {}, kFat32MsDosSlot, kFat32MsDosSecondSlot},
};

class FatBuilderBootCode : public FatBuilderTest, public testing::WithParamInterface<BootCodeCase> {};

TEST_P(FatBuilderBootCode, MbrAndLoaderOfTheSystem) {
    const BootCodeCase& c = GetParam();
    FatBuilder builder(m_system);
    Format(builder, c.type, 8160);
    ASSERT_EQ(builder.InstallBootCode(c.flags), 1) << builder.Error().Text;
    ASSERT_EQ(builder.Close(), 1);

    const auto sector0 = DiskSector(0);
    // Only the 446 code bytes of the MBR are replaced. The partition table and signature in bytes
    // 446 to 511 keep their pattern.
    EXPECT_EQ(Slice(sector0, 0, 446), Piece(kMbrCodeSlot));
    EXPECT_EQ(Slice(sector0, 446, 66), Slice(PatternSector(0), 446, 66)); // the table stays
    const FatView v = View();
    const auto boot = v.Bytes(0, 1);
    const bool fat32 = c.type == 0x0C;
    // The loader goes where the jump lands, right after the parameter fields.
    EXPECT_EQ(Slice(boot, fat32 ? 90 : 62, c.code.length), Piece(c.code));
    EXPECT_EQ(boot[fat32 ? 64 : 36], 0x80);
    EXPECT_EQ(v.U16(11), 512u); // the parameters stay
    if (fat32) {
        // FAT32 also writes the second loader sector at 2 and its copy at 8, and refreshes the
        // backup boot sector at 6.
        EXPECT_EQ(v.Bytes(2, 1), Piece(*c.second));
        EXPECT_EQ(v.Bytes(6, 1), boot);
        EXPECT_EQ(v.Bytes(8, 1), Piece(*c.second));
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, FatBuilderBootCode, testing::ValuesIn(kBootCodes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FatBuilderTest, BootCodeNeedsABootSectorOf512ByteSectors) {
    FatBuilder builder(m_system);
    Format(builder, 0x0E, 8160);
    auto disk = Disk();
    // Byte 12 is the high byte of bytes-per-sector at offset 11, so the field reads 0x0400, which
    // is 1024. InstallBootCode then refuses and leaves the format code at 62.
    disk[kStart * 512 + 12] = 0x04; // 1024 bytes per sector
    WriteWholeFile(m_path, disk);
    EXPECT_EQ(builder.InstallBootCode({false, true, false}), 0);
    EXPECT_EQ(builder.Error().Text, "/dev/sdb does not contain a valid MBR signature.");
    EXPECT_EQ(Slice(DiskSector(kStart), 62, 448), Piece(kFat1216FormatSlot));
}

// --------------------------------------------------------------------------
// System files
// --------------------------------------------------------------------------

struct CopyCase {
    const char* name;
    std::uint8_t type;
    std::uint64_t sectors;
    BootSystemFlags flags;
    std::vector<std::string> names;  // in copy order
    std::vector<std::string> stored; // their directory names
    std::vector<std::size_t> sizes;
    std::vector<std::uint32_t> firstClusters;
    std::vector<std::size_t> chainLengths;
};

// Chains follow from the cluster size. On FAT12, clusters are 2048 bytes, so 5000 bytes take 3
// clusters (2 to 4), the empty file gets cluster 0 and no chain, and BOOT.INI starts at 5. On
// FAT16 and FAT32, clusters are 512 bytes, so 40000 bytes take 79 clusters (2 to 80). On FAT32 the
// root holds cluster 2, so 250000 bytes take 489 clusters from 3 to 491.
const CopyCase kCopies[] = {
    {"Fat12NtWithAnEmptyFile",
     0x01,
     8160,
     {true, true, false},
     {"NTLDR", "NTDETECT.COM", "BOOT.INI"},
     {"NTLDR      ", "NTDETECTCOM", "BOOT    INI"},
     {5000, 0, 1024},
     {2, 0, 5},
     {3, 0, 1}},
    {"Fat16MsDos",
     0x0E,
     8160,
     {false, true, false},
     {"IO.SYS", "MSDOS.SYS", "COMMAND.COM"},
     {"IO      SYS", "MSDOS   SYS", "COMMAND COM"},
     {40000, 9, 93890},
     {2, 81, 82},
     {79, 1, 184}},
    {"Fat16Ibm",
     0x0E,
     8160,
     {false, false, true},
     {"IBMBIO.COM", "IBMDOS.COM", "COMMAND.COM"},
     {"IBMBIO  COM", "IBMDOS  COM", "COMMAND COM"},
     {512, 513, 1},
     {2, 3, 5},
     {1, 2, 1}},
    {"Fat32Nt",
     0x0C,
     8160,
     {true, false, false},
     {"NTLDR", "NTDETECT.COM", "BOOT.INI"},
     {"NTLDR      ", "NTDETECTCOM", "BOOT    INI"},
     {250000, 47000, 200},
     {3, 492, 584},
     {489, 92, 1}},
};

class FatBuilderCopy : public FatBuilderTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(FatBuilderCopy, FilesInCopyOrderThenTheLabel) {
    const CopyCase& c = GetParam();
    // The MS-DOS files are also placed when both flags are set, so the test shows that only the NT
    // set is copied.
    if (c.flags.nt && c.flags.msDos) {
        // Only the NT files are copied where both sets are.
        WriteBootFiles(m_files, {"IO.SYS", "MSDOS.SYS", "COMMAND.COM"}, {700, 700, 700});
    }
    const auto contents = WriteBootFiles(m_files, c.names, c.sizes);
    FatBuilder builder(m_system);
    Format(builder, c.type, c.sectors);
    ASSERT_EQ(builder.InstallBootFiles(c.flags, m_files), 1) << builder.Error().Text;
    ASSERT_EQ(builder.Close(), 1);

    const FatView v = View();
    std::uint32_t used = 0;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
        SCOPED_TRACE(c.names[i]);
        const FatView::Slot slot = v.RootSlot(static_cast<unsigned>(i));
        EXPECT_EQ(slot.name, c.stored[i]);
        // The files are read-only, hidden and system, while the label further down has the volume
        // label bit 0x08.
        EXPECT_EQ(slot.attributes, 0x07);
        EXPECT_EQ(slot.size, c.sizes[i]);
        EXPECT_EQ(slot.firstCluster, c.firstClusters[i]);
        EXPECT_TRUE(slot.timesZero);
        const auto chain = v.Chain(slot.firstCluster);
        ASSERT_EQ(chain.size(), c.chainLengths[i]);
        for (std::size_t k = 1; k < chain.size(); ++k) {
            EXPECT_EQ(chain[k], chain[k - 1] + 1); // one run
        }
        EXPECT_EQ(v.FileBytes(slot), contents[i]);
        used += static_cast<std::uint32_t>(chain.size());
    }
    const FatView::Slot label = v.RootSlot(3);
    EXPECT_EQ(label.name, "BOOT DISK  ");
    EXPECT_EQ(label.attributes, 0x08);
    EXPECT_EQ(label.firstCluster, 0u);
    EXPECT_EQ(label.size, 0u);
    // The entry after the label is unused, so the directory ends there.
    EXPECT_EQ(v.RootSlot(4).name[0], '\0');
    EXPECT_EQ(v.Bytes(v.Reserved(), v.FatSectors()), v.Bytes(v.Reserved() + v.FatSectors(), v.FatSectors()));
    if (v.Bits() == 32) {
        // Clusters are handed out in one run from 2, so FSInfo's next free cluster is used + 2 and
        // its free count is Clusters() - used, in both copies.
        used += 1; // the root directory
        for (std::uint32_t sector : {1u, 7u}) {
            EXPECT_EQ(v.U32(sector * 512 + 488), v.Clusters() - used) << "FSInfo in sector " << sector;
            EXPECT_EQ(v.U32(sector * 512 + 492), used + 2) << "FSInfo in sector " << sector;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, FatBuilderCopy, testing::ValuesIn(kCopies),
                         [](const auto& info) { return std::string(info.param.name); });

// With 2048-byte clusters a file of 4096 bytes takes two clusters; the
// cluster after it is not written.
TEST_F(FatBuilderTest, OnlyTheClustersAFileFillsAreWritten) {
    // FAT12 here has 2048-byte clusters, so the 4096 bytes fill clusters 2 and 3 exactly.
    const auto contents = WriteBootFiles(m_files, {"A.BIN"}, {4096});
    FatBuilder builder(m_system);
    Format(builder, 0x01, 8160);
    ASSERT_EQ(builder.CopyBootFile(m_files + "/A.BIN", "A       BIN"), 1) << builder.Error().Text;
    const FatView v = View();
    EXPECT_EQ(v.Chain(2), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(v.Entry(4), 0u);
    const std::uint64_t third = kStart + v.ClusterSector(4);
    EXPECT_EQ(DiskSector(third), PatternSector(third));
    // The builder's own search from 0 finds the first free cluster right after the file.
    EXPECT_EQ(builder.NextFreeCluster(0), 4u);
}

TEST_F(FatBuilderTest, KnownFileIsStoredWithItsJump) {
    // The CRC makes the builder recognise the file, so offset 938 becomes 0xEB on the stick, as
    // AdjustKnownBootFile does.
    std::vector<std::uint8_t> content = ContentWithCrc(2000, 0x94C56DF7);
    WriteWholeFile(m_files + "/IO.SYS", content);
    FatBuilder builder(m_system);
    Format(builder, 0x0E, 8160);
    ASSERT_EQ(builder.CopyBootFile(m_files + "/IO.SYS", "IO      SYS"), 1) << builder.Error().Text;
    content[938] = 0xEB;
    const FatView v = View();
    EXPECT_EQ(v.FileBytes(v.RootSlot(0)), content);
}

TEST_F(FatBuilderTest, RootDirectoryBeyondItsFirstSectorAndWhenFull) {
    for (int i = 0; i < 17; ++i) {
        WriteWholeFile(m_files + "/F" + std::to_string(i), std::string(100, 'a' + i));
    }
    // Pads a name to the 11-character directory form.
    const auto nameOf = [](int i) {
        std::string name = "F" + std::to_string(i);
        return name + std::string(11 - name.size(), ' ');
    };
    // FAT16: 512 entries; the 17th goes into the second sector.
    {
        FatBuilder builder(m_system);
        Format(builder, 0x0E, 8160);
        for (int i = 0; i < 17; ++i) {
            ASSERT_EQ(builder.CopyBootFile(m_files + "/F" + std::to_string(i), nameOf(i)), 1)
                << builder.Error().Text;
        }
        const FatView v = View();
        EXPECT_EQ(v.RootSlot(16).name, nameOf(16));
        EXPECT_EQ(v.FileBytes(v.RootSlot(16)), std::vector<std::uint8_t>(100, 'a' + 16));
    }
    // FAT32 with one-sector clusters: the root directory's one cluster holds 16.
    FatBuilder builder(m_system);
    Format(builder, 0x0C, 8160);
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(builder.CopyBootFile(m_files + "/F" + std::to_string(i), nameOf(i)), 1);
    }
    const auto before = Disk();
    // The refused copy must neither claim a cluster nor write any byte.
    const std::uint32_t nextFree = builder.NextFreeCluster(0);
    EXPECT_EQ(builder.CopyBootFile(m_files + "/F16", nameOf(16)), 0);
    EXPECT_EQ(builder.Error().Text,
              "The root directory on /dev/sdb has no free entry for " + m_files + "/F16.");
    EXPECT_EQ(builder.NextFreeCluster(0), nextFree);
    EXPECT_EQ(Disk(), before);
}

TEST_F(FatBuilderTest, AFileLargerThanThePartitionLeavesTheDiskAlone) {
    // 5 MiB is more than the whole 4 MiB stick, so the copy is refused before any write.
    WriteWholeFile(m_files + "/BIG", std::vector<std::uint8_t>(5 * 1048576, 0x42));
    FatBuilder builder(m_system);
    Format(builder, 0x01, 8160); // about 4 MB of clusters
    const auto before = Disk();
    EXPECT_EQ(builder.CopyBootFile(m_files + "/BIG", "BIG        "), 0);
    EXPECT_EQ(builder.Error().Text, "There is not enough room on /dev/sdb for " + m_files + "/BIG.");
    EXPECT_EQ(Disk(), before);
}

TEST_F(FatBuilderTest, FailuresWhileCopying) {
    FatBuilder builder(m_system);
    Format(builder, 0x0E, 8160);
    // IO.SYS is missing, so opening the source fails with ENOENT.
    EXPECT_EQ(builder.InstallBootFiles({false, true, false}, m_files), 0);
    EXPECT_EQ(builder.Error().Text,
              "Failed to open " + m_files + "/IO.SYS.\n\nNo such file or directory (error: 0x00000002)");

    WriteBootFiles(m_files, {"IO.SYS", "MSDOS.SYS", "COMMAND.COM"}, {3000, 10, 10});
    // Absolute sector of cluster 2. With 512-byte clusters, IO.SYS fills clusters 2 to 7, so
    // firstData + 4 falls inside its data.
    const std::uint64_t firstData = kStart + View().ClusterSector(2);
    m_system.Get("sdb").unwritable = {firstData + 4};
    EXPECT_EQ(builder.InstallBootFiles({false, true, false}, m_files), 0);
    EXPECT_EQ(builder.Error().Text, "Failed to write to /dev/sdb.\n\nInput/output error (error: 0x00000005)");
    // The entry is written last: nothing in the directory points at the half-written file.
    EXPECT_EQ(View().RootSlot(0).name[0], '\0');
    // The FAT entry of cluster 2 is also still free after the failed write.
    EXPECT_EQ(View().Entry(2), 0u);
}

} // namespace
