// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/imagetags.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Each #TAG# in the text is replaced by a value from the file info or drive info. Sizes are shown
// in binary units and sector counts with a space between digit groups. For example, 1536 bytes
// becomes "1.50 kB" (1536 / 1024), 1048576 becomes "1.00 MB", and 2048 sectors become "2 048".
TEST(ImageTagsTest, ImageTextsOfPhysicalAndLogicalImages) {
    ImageFileInfo file;
    file.CompressionAlgorithm = "bzip2";
    file.CompressedSize = 1536;
    file.CompressionRatio = 24.43f;
    file.Description = "Rescue stick";
    file.UncompressedSize = 1048576;
    // 86400 × 365 = 31536000 seconds after the epoch, which lands in the first days of 1971 in any
    // time zone.
    file.CreationTime = 86400 * 365;
    file.Crc32 = 0x6A4F6D3A;
    DriveInfo drive;
    drive.DRIVETYPE = "Physical Drive";
    drive.SECTORSTOTAL = 2048;
    drive.SECTORSUSED = 1000;
    drive.INTERFACETYPE = "USB";
    drive.MEDIATYPE = "Removable Media";
    drive.VENDORNAME = "RIG";
    drive.PRODUCTNAME = "Stick";
    drive.PRODUCTREVISION = "1.0";
    drive.SERIALNUMBER = "S1";
    const std::string text = "#COMPRESSIONALGORITHM#|#COMPRESSEDSIZE#|#COMPRESSIONRATIO#|#DESCRIPTION#|"
                             "#UNCOMPRESSEDSIZE#|#CRC32#|#DRIVETYPE#|#BYTESPERSEC#|#TOTALSECTORS#|"
                             "#INTERFACETYPE#|#MEDIATYPE#|#VENDORNAME#|#PRODUCTNAME#|#PRODUCTREVISION#|"
                             "#SERIALNUMBER#|#USEDSECTORS#|#VOLUMENAME#";
    // BYTESPERSEC is never set here, yet it expands to 512. #VOLUMENAME# stays as written for a
    // physical drive, because that tag is only filled for floppies.
    EXPECT_EQ(ExpandImageTags(text, file, drive, {}),
              "bzip2|1.50 kB|24.43 %|Rescue stick|1.00 MB|0x6A4F6D3A|Physical Drive|512|2 048|USB|"
              "Removable Media|RIG|Stick|1.0|S1|1 000|#VOLUMENAME#");

    // The expected date and time are built with the same "%x" and "%X" formats the expansion is
    // compared against, so the test holds under any locale and time zone.
    char date[128], time[128];
    std::time_t seconds = static_cast<std::time_t>(file.CreationTime);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::strftime(date, sizeof date, "%x", &local);
    std::strftime(time, sizeof time, "%X", &local);
    EXPECT_EQ(ExpandImageTags("#CREATIONDATE# #CREATIONTIME#", file, drive, {}),
              std::string(date) + " " + time);

    // Once FloppyFlag is set, the volume tags are filled and #USEDSECTORS# is left as written. The
    // uncompressed size switches to whole kilobytes: 1048576 gives "1024 kB" here instead of "1.00
    // MB". The serial is padded to eight hex digits, and 4096 free bytes give "4 kB".
    drive.DRIVETYPE = "Floppy Disk";
    drive.Formatter.FloppyFlag = 1;
    drive.VOLUMENAME = "DISK1";
    drive.VOLUMESERIAL = 0xABCD;
    drive.FREEDISKSPACE = 4096;
    drive.FILESYSTEMNAME = "FAT";
    EXPECT_EQ(ExpandImageTags("#VOLUMENAME#|#VOLUMESERIAL#|#FREEDISKSPACE#|#FILESYSTEM#|#USEDSECTORS#|"
                              "#UNCOMPRESSEDSIZE#",
                              file, drive, {}),
              "DISK1|0x0000ABCD|4 kB|FAT|#USEDSECTORS#|1024 kB");
    // When partitions are given, #FILESYSTEM# is named from the partition type, 0x83 here, rather
    // than from FILESYSTEMNAME ("FAT").
    CPartitionInfo entry;
    entry.PartitionType = 0x83;
    EXPECT_EQ(ExpandImageTags("#FILESYSTEM#", file, drive, {entry}), "Linux Ext2/Ext3");

    file.UncompressedSize = 0; // no image: the text keeps its tags
    EXPECT_EQ(ExpandImageTags(text, file, drive, {}), text);
}

} // namespace
