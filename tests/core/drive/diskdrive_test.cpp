// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drive/diskdrive.h"

#include "drivefixture.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

using DiskDriveTest = DriveFixture;

TEST_F(DiskDriveTest, PhysicalDriveIsDescribedAndRefreshed) {
    CDiskDrive drive = Physical();
    EXPECT_EQ(drive.Kind(), kPhysicalDrive);
    EXPECT_EQ(drive.Name(), "/dev/sdb");
    // The number is the one passed to InitPhysical by the fixture's Physical().
    EXPECT_EQ(drive.PhysicalNumber(), 1);
    // The letters are the partitions' kernel names joined by spaces. sdb3, the kernel's view of
    // the extended partition, is left out.
    EXPECT_EQ(drive.DriveLetters(), "sdb1 sdb2 sdb5");
    // Describing the drive does not leave it open.
    EXPECT_FALSE(drive.IsOpen());
    const DriveInfo& info = drive.Info();
    EXPECT_EQ(info.DRIVETYPE, "Physical Drive");
    EXPECT_EQ(info.DRIVETYPEICON, 7u);
    EXPECT_EQ(info.INTERFACETYPE, "USB");
    EXPECT_EQ(info.MEDIATYPE, "Removable Media");
    EXPECT_EQ(info.VENDORNAME, "RIG"); // texts are trimmed
    EXPECT_EQ(info.PRODUCTNAME, "Stick");
    EXPECT_EQ(info.PRODUCTREVISION, "1.0");
    EXPECT_EQ(info.SERIALNUMBER, "RIGUSB0");

    // Refresh reads the partition tables. The following check shows that it closes the drive again
    // afterwards.
    ASSERT_EQ(drive.Refresh(), 0) << drive.Error().Text;
    EXPECT_FALSE(drive.IsOpen());
    EXPECT_EQ(info.BYTESPERSEC, 512u);
    EXPECT_EQ(info.SECTORSTOTAL, kSectors);
    // 20000 sectors / 1000 = 20 sectors, and 20 × 512 = 10240 bytes.
    EXPECT_EQ(info.BUFFERSIZE, 10240u); // a thousandth of the disk in whole sectors
    // End of the first partition, the second one, the logical one with its gap.
    EXPECT_EQ(info.SECTORSUSED, 1063u + 2000 + 63 + 3000);
    ASSERT_EQ(drive.Partitions().size(), 3u);
    EXPECT_EQ(drive.Partitions()[2].PartitionType, 0x07);
    // The logical partition starts 63 sectors into the extended partition at 3063, which is sector
    // 3126 or byte 1600512.
    EXPECT_EQ(drive.Partitions()[2].StartingOffset, 3126u * 512);
    EXPECT_EQ(drive.Layout().Entries.size(), 8u); // four per table
    EXPECT_TRUE(drive.LayoutNote().empty());
}

TEST_F(DiskDriveTest, DriveTypesOfVolumes) {
    // AddDisk returns the disk's record, so the bus can be set in place. A SATA bus without the
    // removable flag is what makes sda1 a local disk.
    m_system.AddDisk("sda", m_path).facts.bus = "SATA";
    m_system.AddPartition("sda", "sda1", 63, 100);
    m_system.AddDisk("fd0", m_path, 1474560);
    m_system.AddDisk("sr0", m_path);
    m_system.AddDisk("nbd0", m_path);
    struct Case {
        const char* path;
        int result;
        const char* type;
        std::uint32_t icon;
    };
    // The CD and network cases return nonzero codes, yet the loop still expects their kind, type
    // and icon to be filled in.
    const Case cases[] = {
        {"/dev/sdb1", 0, "Removable Disk", 5}, {"/dev/sda1", 0, "Local Disk", 0},
        {"/dev/fd0", 0, "Floppy Disk", 4},     {"/dev/sr0", -3, "CD/DVD Disk", 2},
        {"/dev/nbd0", -2, "Network Disk", 1},
    };
    for (const Case& c : cases) {
        CDiskDrive drive(m_system);
        EXPECT_EQ(drive.InitLogical(c.path), c.result) << c.path;
        EXPECT_EQ(drive.Kind(), kLogicalDrive);
        EXPECT_EQ(drive.Info().DRIVETYPE, c.type) << c.path;
        EXPECT_EQ(drive.Info().DRIVETYPEICON, c.icon) << c.path;
        // FloppyFlag is 1 only for the floppy case and 0 for every other type.
        EXPECT_EQ(drive.Info().Formatter.FloppyFlag, std::string(c.type) == "Floppy Disk" ? 1u : 0u);
    }
    CDiskDrive missing(m_system);
    // No device named sdz1 was added, so InitLogical fails with -1 and the error text names the
    // path.
    EXPECT_EQ(missing.InitLogical("/dev/sdz1"), -1);
    EXPECT_NE(missing.Error().Text.find("Failed to open /dev/sdz1."), std::string::npos);
}

TEST_F(DiskDriveTest, VolumeRefreshTakesItsEntryAndFileSystem) {
    auto& volume = m_system.Get("sdb1");
    volume.volume = platform::VolumeFacts{"vfat", "FAT32", "STICK", "1A2B-3C4D", ""};
    volume.mountPoints = {"/media/stick"};
    volume.freeBytes = 123456;
    CDiskDrive drive = Logical("/dev/sdb1");
    ASSERT_EQ(drive.Refresh(), 0) << drive.Error().Text;
    const DriveInfo& info = drive.Info();
    EXPECT_EQ(info.SECTORSTOTAL, 1000u);
    EXPECT_EQ(info.SECTORSUSED, 1000u); // the length of the volume
    ASSERT_EQ(drive.Partitions().size(), 1u);
    // The type 0x0C comes from sdb1's MBR entry. A FAT32 volume of this size would be 0x0B from
    // PartitionTypeOf, so this shows the entry wins.
    EXPECT_EQ(drive.Partitions()[0].PartitionType, 0x0C); // as the disk's table says
    EXPECT_EQ(drive.Partitions()[0].BootIndicator, 1);
    // HiddenSectors equals the partition's starting sector, 63.
    EXPECT_EQ(drive.Partitions()[0].HiddenSectors, 63u);
    EXPECT_EQ(info.VOLUMENAME, "STICK");
    EXPECT_EQ(info.FILESYSTEMNAME, "FAT32");
    // The serial text "1A2B-3C4D" without its dash gives 0x1A2B3C4D.
    EXPECT_EQ(info.VOLUMESERIAL, 0x1A2B3C4Du);
    EXPECT_EQ(info.FREEDISKSPACE, 123456u);
}

TEST_F(DiskDriveTest, UnknownVolumeIsProbedForExt2) {
    // No file system the probe knows, but an ext2 superblock at byte 1024.
    std::uint8_t* superblock = m_image.Sector(1063) + 1024;
    // Four sectors (2048 bytes) are cleared so that the pattern leaves no stray bytes in the
    // superblock fields that are not set.
    std::memset(m_image.Sector(1063), 0, 2048);
    // The free-block count is stored little-endian at offset 12, so this byte alone gives 16.
    superblock[12] = 0x10; // 16 free blocks
    // A value of 2 gives 1024 << 2 = 4096-byte blocks. 16 free blocks × 4096 = 65536 bytes, the
    // free space expected below.
    superblock[24] = 2;    // blocks of 1024 << 2 bytes
    superblock[56] = 0x53; // magic 0xEF53
    superblock[57] = 0xEF;
    // The label is space-padded, and the expected name "rootfs" shows the padding is trimmed.
    std::memcpy(superblock + 120, "rootfs  ", 8);
    m_image.Save(m_path);
    CDiskDrive drive = Logical("/dev/sdb2");
    ASSERT_EQ(drive.Refresh(), 0) << drive.Error().Text;
    EXPECT_EQ(drive.Info().VOLUMENAME, "rootfs");
    EXPECT_EQ(drive.Info().FREEDISKSPACE, 16u * 4096);
    EXPECT_EQ(drive.Info().FILESYSTEMNAME, "Linux Ext2/Ext3"); // the type name of its entry
    // Refresh still returns 0 while the error text keeps the failed volume query. The fallback
    // probe does not clear it.
    EXPECT_NE(drive.Error().Text.find("Failed to get volume information for /dev/sdb2."), std::string::npos);
}

TEST_F(DiskDriveTest, DriveWithoutMedium) {
    // Without a medium, Refresh succeeds and reports zero sectors and no layout rather than
    // failing.
    m_system.Get("sdb").noMedium = true;
    CDiskDrive drive = Physical();
    ASSERT_EQ(drive.Refresh(), 0) << drive.Error().Text;
    EXPECT_EQ(drive.Info().SECTORSTOTAL, 0u);
    EXPECT_EQ(drive.Info().SECTORSUSED, 0u);
    EXPECT_TRUE(drive.Layout().Entries.empty());
    EXPECT_TRUE(drive.Partitions().empty());
}

TEST_F(DiskDriveTest, FloppyGeometry) {
    // 1474560 bytes is 2880 sectors of 512.
    auto& floppy = m_system.AddDisk("fd0", m_path, 1474560);
    floppy.floppy.totalSectors = 2880;
    floppy.floppy.sectorsPerTrack = 18;
    floppy.floppy.heads = 2;
    floppy.floppy.tracks = 80;
    CDiskDrive drive = Logical("/dev/fd0");
    ASSERT_EQ(drive.Refresh(), 0) << drive.Error().Text;
    EXPECT_EQ(drive.Info().SECTORSTOTAL, 2880u);
    EXPECT_EQ(drive.Info().SECTORSUSED, 2880u);
    // 18 sectors per track × 512 = 9216 bytes.
    EXPECT_EQ(drive.Info().BUFFERSIZE, 9216u); // one track
    EXPECT_TRUE(drive.Layout().Entries.empty());

    // The geometry query fails with EIO, Refresh returns -2, and the drive is left closed.
    floppy.floppyError = EIO;
    EXPECT_EQ(drive.Refresh(), -2);
    EXPECT_NE(drive.Error().Text.find("Failed to determine disk drive type for /dev/fd0."),
              std::string::npos);
    EXPECT_FALSE(drive.IsOpen());
    // A missing medium gives the same code with its own message.
    floppy.noMedium = true;
    EXPECT_EQ(drive.Refresh(), -2);
    EXPECT_NE(drive.Error().Text.find("There is no media in /dev/fd0."), std::string::npos);
}

TEST_F(DiskDriveTest, CdSizeFromThePrimaryVolumeDescriptor) {
    // The image has 100 sectors of 2048 bytes, so sector 16 begins at byte 32768.
    DiskImage iso(100, 2048);
    std::uint8_t* pvd = iso.Sector(16);
    // The low byte of the little-endian volume space size is set to 100 blocks.
    pvd[80] = 100; // volume space size
    pvd[128] = 0x00;
    // Bytes 128 and 129 hold the little-endian block size: 0x00, 0x08 is 0x0800 = 2048.
    pvd[129] = 0x08; // logical block size 2048
    iso.Save(m_dir.File("cd.iso"));
    m_system.AddDisk("sr0", m_dir.File("cd.iso"));
    CDiskDrive drive(m_system);
    ASSERT_EQ(drive.InitLogical("/dev/sr0"), -3);
    ASSERT_EQ(drive.Refresh(), 0) << drive.Error().Text;
    EXPECT_EQ(drive.Info().BYTESPERSEC, 2048u);
    EXPECT_EQ(drive.Info().SECTORSTOTAL, 100u);
    EXPECT_EQ(drive.Info().SECTORSUSED, 100u);

    // 0x0200 is 512, and with it the expected total becomes 0 rather than a size computed in the
    // wrong unit.
    pvd[129] = 0x02; // 512-byte blocks: the size is not known
    iso.Save(m_dir.File("cd.iso"));
    ASSERT_EQ(drive.Refresh(), 0);
    EXPECT_EQ(drive.Info().SECTORSTOTAL, 0u);

    // Sector 64 in 512-byte units is byte 32768, the descriptor's place. Making it unreadable
    // turns the refresh into -3.
    m_system.Get("sr0").unreadable = {32768 / 512};
    EXPECT_EQ(drive.Refresh(), -3);
    EXPECT_NE(drive.Error().Text.find("Failed to read primary volume descriptor from /dev/sr0."),
              std::string::npos);
}

TEST_F(DiskDriveTest, DamagedOrMissingTableCountsTheWholeDisk) {
    // The logical partition's chain leads back into itself.
    m_image.Entry(3063, 1, 0x00, 0x05, 0, 3063);
    m_image.Save(m_path);
    CDiskDrive drive = Physical();
    ASSERT_EQ(drive.Refresh(), 0) << drive.Error().Text;
    // With the chain broken, the whole disk counts as used. The three partitions found before the
    // loop are still listed.
    EXPECT_EQ(drive.Info().SECTORSUSED, kSectors);
    EXPECT_EQ(drive.Partitions().size(), 3u);
    EXPECT_NE(drive.LayoutNote().find("leads back into itself"), std::string::npos);
    EXPECT_NE(drive.LayoutNote().find("/dev/sdb"), std::string::npos);

    // A disk without a table, such as one formatted without partitions.
    std::fill(m_image.Sector(0), m_image.Sector(1), 0);
    m_image.Save(m_path);
    ASSERT_EQ(drive.Refresh(), 0);
    EXPECT_EQ(drive.Info().SECTORSUSED, kSectors);
    EXPECT_TRUE(drive.Partitions().empty());
    EXPECT_TRUE(drive.LayoutNote().empty());
}

// A file system made on the whole disk whose boot sector ends with the table's
// signature and has zeros where entries would be (as FAT file systems made
// without partitions have): the disk is wholly used. The same sector without a
// file system on the disk is an empty table: nothing is used.
TEST_F(DiskDriveTest, FileSystemWithoutPartitionsFillsTheDisk) {
    std::fill(m_image.Sector(0), m_image.Sector(1), 0);
    // A boot sector's jump and the name "mkfs.fat" at offset 3 make sector 0 look like a FAT boot
    // sector. The signature makes it look like a table whose entries are all zero.
    const std::uint8_t jump[] = {0xEB, 0x3C, 0x90};
    std::copy(std::begin(jump), std::end(jump), m_image.Sector(0));
    std::memcpy(m_image.Sector(0) + 3, "mkfs.fat", 8);
    m_image.Signature(0);
    m_image.Save(m_path);
    struct Case {
        std::optional<platform::VolumeFacts> volume;
        std::uint64_t used;
    } const cases[] = {
        {platform::VolumeFacts{"vfat", "FAT16", "STICK", "1234-ABCD", ""}, kSectors},
        {std::nullopt, 0},
        // A table that lists nothing is no file system, whatever else is found.
        {platform::VolumeFacts{"", "", "", "", "dos"}, 0},
    };
    for (const Case& c : cases) {
        // The trace names the case, since SECTORSUSED alone cannot tell which one failed.
        SCOPED_TRACE(c.volume ? c.volume->type : "no file system");
        m_system.Get("sdb").volume = c.volume;
        CDiskDrive drive = Physical();
        ASSERT_EQ(drive.Refresh(), 0) << drive.Error().Text;
        EXPECT_EQ(drive.Info().SECTORSUSED, c.used);
        EXPECT_TRUE(drive.Partitions().empty());
    }
}

TEST_F(DiskDriveTest, UnreadableTableFailsTheRefresh) {
    // Sector 0 is unreadable, so the table read fails with -4 and the drive is closed again.
    m_system.Get("sdb").unreadable = {0};
    CDiskDrive drive = Physical();
    EXPECT_EQ(drive.Refresh(), -4);
    EXPECT_NE(drive.Error().Text.find("Failed to get drive layout information for /dev/sdb."),
              std::string::npos);
    EXPECT_FALSE(drive.IsOpen());
}

TEST_F(DiskDriveTest, DriveThatVanishesBeforeItIsDescribed) {
    m_system.Remove("sdb");
    CDiskDrive drive(m_system);
    EXPECT_EQ(drive.InitPhysical("/dev/sdb", 0), -1);
    EXPECT_NE(drive.Error().Text.find("Failed to open /dev/sdb."), std::string::npos);
    // A drive whose initialisation failed cannot be refreshed either, and Refresh returns the same
    // -1.
    EXPECT_EQ(drive.Refresh(), -1);
}

TEST_F(DiskDriveTest, CopiesShareTheDeviceButNotTheProgress) {
    CDiskDrive drive = Physical();
    ASSERT_EQ(drive.Refresh(), 0);
    ASSERT_EQ(drive.Open(kGenericRead), 0);
    // BeginTransfer comes before the read, and after it the progress counts the 512 bytes read.
    drive.BeginTransfer();
    std::vector<std::uint8_t> block(512);
    std::uint32_t done = 0;
    ASSERT_EQ(drive.ReadSectors(block.data(), 512, done, false, 1, 0, 1), 0);
    ASSERT_EQ(drive.Progress().BytesDone(), 512u);

    CDiskDrive copy(drive);
    EXPECT_TRUE(copy.IsOpen());
    EXPECT_EQ(copy.Info(), drive.Info());
    EXPECT_EQ(copy.Partitions(), drive.Partitions());
    EXPECT_EQ(copy.Layout(), drive.Layout());
    EXPECT_EQ(copy.DriveLetters(), drive.DriveLetters());
    // The copy has its own progress, starting at zero, while the open device is shared.
    EXPECT_EQ(copy.Progress().BytesDone(), 0u);
    // The copy reads on from where the original stopped.
    ASSERT_EQ(copy.ReadSectors(block.data(), 512, done, false, 1, 1, 1), 0);
    // The byte matches the pattern of sector 1, the sector after the original's read, which shows
    // both copies read from the same image.
    EXPECT_EQ(block[0], DiskImage::PatternByte(1, 0));
    // Each copy's Close returns 0, whichever runs first.
    EXPECT_EQ(copy.Close(), 0);
    EXPECT_EQ(drive.Close(), 0);
}

} // namespace
