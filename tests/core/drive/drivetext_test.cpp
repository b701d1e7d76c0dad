// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drive/drivetext.h"

#include "drivefixture.h"

namespace {

// Runs against the fixture's device system, where the sdb stick carries the volumes sdb1, sdb2 and
// sdb5 that the expected text lists.
class DriveTextTest : public DriveFixture {};

TEST_F(DriveTextTest, DefaultPhysicalTemplate) {
    // A 128 MiB stick with two volumes.
    m_system.Get("sdb").facts.sizeBytes = 128ull << 20;
    CDiskDrive drive = Physical();
    // 128 << 20 bytes is 134217728, or 262144 sectors of 512 bytes. The size renders as 128.00 MB,
    // so a megabyte here is 1048576 bytes.
    drive.Info().SECTORSTOTAL = (128ull << 20) / 512;
    EXPECT_EQ(DriveDisplayText(drive), "/dev/sdb [sdb1 sdb2 sdb5] [128.00 MB]");
}

TEST_F(DriveTextTest, DefaultLogicalTemplateOnAFloppyDrive) {
    m_system.AddDisk("fd0", m_path, 1474560);
    CDiskDrive drive = Logical("/dev/fd0");
    drive.Info().SECTORSTOTAL = 2880;
    EXPECT_EQ(DriveDisplayText(drive), "Floppy Disk [fd0]");
    // 1474560 bytes divided by 1024 is exactly 1440, printed without decimals, unlike the stick's
    // "128.00 MB".
    EXPECT_EQ(DriveDisplayText(drive, "#DRIVESIZE#"), "1440 kB"); // floppies count whole kilobytes
}

TEST_F(DriveTextTest, EveryTagOfBothTemplates) {
    CDiskDrive physical = Physical();
    DriveInfo& p = physical.Info();
    // 2000000 sectors of 512 bytes are 1024000000 bytes; divided by 1048576 that is 976.5625,
    // shown rounded as 976.56 MB. Sector counts are grouped by thousands with spaces.
    p.SECTORSTOTAL = 2000000;
    p.SECTORSUSED = 1234567;
    // The physical template is the third argument. The tags only logical drives fill, #VOLUMENAME#
    // and #DRIVELETTER#, come out verbatim.
    EXPECT_EQ(
        DriveDisplayText(physical, "",
                         "#DRIVETYPE#|#DRIVELETTERS#|#DRIVESIZE#|#INTERFACETYPE#|#MEDIATYPE#|#VENDORNAME#|"
                         "#PRODUCTNAME#|#PRODUCTREVISION#|#SERIALNUMBER#|#BYTESPERSEC#|#TOTALSECTORS#|"
                         "#USEDSECTORS#|#VOLUMENAME#|#DRIVELETTER#"),
        "/dev/sdb|sdb1 sdb2 sdb5|976.56 MB|USB|Removable Media|RIG|Stick|1.0|RIGUSB0|512|2 000 000|"
        "1 234 567|#VOLUMENAME#|#DRIVELETTER#");

    CDiskDrive logical = Logical("/dev/sdb1");
    DriveInfo& l = logical.Info();
    l.SECTORSTOTAL = 1000;
    l.VOLUMENAME = "STICK";
    l.VOLUMESERIAL = 0x1A2B3C4D;
    l.FREEDISKSPACE = 3 * 1024;
    l.FILESYSTEMNAME = "FAT32";
    // Here the logical template is the second argument and the physical-only tags stay verbatim.
    // 1000 sectors times 512 over 1024 gives 500.00 kB.
    EXPECT_EQ(
        DriveDisplayText(logical,
                         "#DRIVETYPE#|#DRIVELETTER#|#DRIVESIZE#|#BYTESPERSEC#|#TOTALSECTORS#|#VOLUMENAME#|"
                         "#VOLUMESERIAL#|#FREEDISKSPACE#|#FILESYSTEM#|#DRIVELETTERS#|#USEDSECTORS#",
                         ""),
        "Removable Disk|sdb1|500.00 kB|512|1 000|STICK|0x1A2B3C4D|3.00 kB|FAT32|#DRIVELETTERS#|"
        "#USEDSECTORS#");
    // The partition entry's type name wins over the volume's own name.
    CPartitionInfo entry;
    entry.PartitionType = 0x0C;
    logical.Partitions().push_back(entry);
    EXPECT_EQ(DriveDisplayText(logical, "#FILESYSTEM#", ""), "FAT32 [LBA]");
}

TEST_F(DriveTextTest, TagsAreReplacedInOrderWithoutRescanning) {
    CDiskDrive logical = Logical("/dev/sdb1");
    logical.Info().VOLUMENAME = "#FILESYSTEM#";     // a later tag: replaced by its own step
    logical.Info().FILESYSTEMNAME = "#VOLUMENAME#"; // an earlier tag: stays
    // Trace: the #VOLUMENAME# step turns the text into "#FILESYSTEM# / #FILESYSTEM#". The
    // #FILESYSTEM# step then replaces both with "#VOLUMENAME#", which is never looked at again.
    EXPECT_EQ(DriveDisplayText(logical, "#VOLUMENAME# / #FILESYSTEM#", ""), "#VOLUMENAME# / #VOLUMENAME#");
    EXPECT_EQ(DriveDisplayText(logical, "no tags here", ""), "no tags here");
    EXPECT_EQ(DriveDisplayText(logical, "", ""), "");
    // Every occurrence of a tag is replaced, and matching is case-sensitive, so the lower-case tag
    // stays.
    EXPECT_EQ(DriveDisplayText(logical, "#DRIVELETTER##DRIVELETTER# #drivetype#", ""),
              "sdb1sdb1 #drivetype#");
    logical.Info().VOLUMENAME.clear();
    // An empty value removes the tag entirely and leaves nothing in its place.
    EXPECT_EQ(DriveDisplayText(logical, "[#VOLUMENAME#]", ""), "[]");
}

} // namespace
