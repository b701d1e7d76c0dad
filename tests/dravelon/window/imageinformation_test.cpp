// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/window/imageinformation.h"

#include "core/format/valueformatter.h"
#include "core/image/imagefile.h"
#include "support/fakeoperation.h"
#include "support/imagewriting.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

namespace {

// Every sector is marked used, at 512 bytes each, so the sector count alone decides the data size.
DriveInfo Drive(const char* type, std::uint64_t sectors) {
    DriveInfo drive;
    drive.DRIVETYPE = type;
    drive.BYTESPERSEC = 512;
    drive.SECTORSTOTAL = sectors;
    drive.SECTORSUSED = sectors;
    drive.BUFFERSIZE = 65536;
    drive.UpdateFloppyFlag();
    return drive;
}

CPartitionInfo Partition(std::uint64_t start, std::uint64_t sectors, std::uint8_t type, std::uint8_t boot) {
    CPartitionInfo entry;
    // Offsets and lengths are taken in 512-byte sectors: starting at sector 4063 gives 2 080 256
    // bytes and 4000 sectors give 2 048 000 bytes, the figures checked for the second partition.
    entry.StartingOffset = start * 512;
    entry.PartitionLength = sectors * 512;
    entry.PartitionType = type;
    entry.BootIndicator = boot;
    entry.RecognizedPartition = 1;
    return entry;
}

class ImageInformationTest : public ::testing::Test {
protected:
    // Writes an image and reads it back as the window does.
    ImageInformation Describe(const std::string& name, const DriveInfo& drive,
                              const PartitionList& partitions,
                              const std::string& description = std::string()) {
        const std::string path = m_dir.File(name);
        // The data covers the whole drive: 4096 sectors make 2 097 152 bytes.
        std::vector<std::uint8_t> data(drive.SECTORSTOTAL * 512);
        for (std::size_t i = 0; i < data.size(); ++i) {
            // Every seventh sector (0, 7, 14, …) is filled with the low byte of i * 31 and all
            // others are zero, so the data holds long zero runs as well as varied bytes.
            data[i] = static_cast<std::uint8_t>((i / 512) % 7 == 0 ? i * 31 : 0);
        }
        EXPECT_EQ(WriteTestImage(path, drive, partitions, data, description), 0);
        // When reading fails, the first message the window would show is printed with the failure.
        EXPECT_TRUE(ReadImageForDisplay(m_ui, path, m_image))
            << (m_ui.messages.empty() ? "" : m_ui.messages[0]);
        return DescribeImage(m_image);
    }

    TempDir m_dir;
    RecordingUi m_ui;
    // The image is kept as a member so tests can compare the description with the file facts it
    // was read from.
    CImageFile m_image;
};

TEST_F(ImageInformationTest, AVolumeImageShowsItsVolume) {
    DriveInfo drive = Drive("Removable Disk", 4096);
    drive.VOLUMENAME = "STICK";
    drive.VOLUMESERIAL = 0x1234ABCD;
    drive.FREEDISKSPACE = 1 << 20;
    drive.FILESYSTEMNAME = "FAT32";
    const ImageInformation info = Describe("volume.ifu", drive, {}, "holiday photos");
    EXPECT_EQ(info.description, "holiday photos");
    // Counts use a blank as the thousands separator: 4096 becomes "4 096".
    EXPECT_EQ(info.sectors, "4 096");
    // 2 097 152 bytes show as 2.00 MB, so a megabyte here is 2^20 bytes; the 1 << 20 free bytes
    // below show as 1.00 MB for the same reason.
    EXPECT_EQ(info.size, "2.00 MB (Uncompressed)");
    EXPECT_FALSE(info.physical);
    // A volume image is labelled "Type" and shows the drive type; a physical disk is labelled
    // "Model Name" instead.
    EXPECT_EQ(info.typeLabel, "Type");
    EXPECT_EQ(info.type, "Removable Disk");
    EXPECT_EQ(info.volumeName, "STICK");
    EXPECT_EQ(info.volumeSerial, "0x1234ABCD");
    EXPECT_EQ(info.freeSpace, "1.00 MB");
    EXPECT_EQ(info.fileSystem, "FAT32");
    EXPECT_EQ(info.active, "-");
    EXPECT_TRUE(info.partitions.empty());
    EXPECT_NE(info.checksum, "-");
    // The checksum line must be the hex form of the CRC32 recorded in the image file.
    EXPECT_EQ(info.checksum, CValueFormatter::Hex(m_image.FileInfo().Crc32));
    EXPECT_EQ(info.creationTime, CValueFormatter::DateTime(m_image.FileInfo().CreationTime));
}

TEST_F(ImageInformationTest, AVolumeWithoutFactsShowsDashes) {
    // A drive with no volume name, serial, free space or file system shows a dash for each.
    const ImageInformation info = Describe("bare.ifu", Drive("Local Disk", 64), {});
    EXPECT_EQ(info.volumeName, "-");
    EXPECT_EQ(info.volumeSerial, "-");
    EXPECT_EQ(info.freeSpace, "-");
    EXPECT_EQ(info.fileSystem, "-");
}

TEST_F(ImageInformationTest, ADiskImageListsItsPartitions) {
    DriveInfo drive = Drive("Physical Drive", 8192);
    drive.VENDORNAME = "RIG";
    drive.PRODUCTNAME = "Stick";
    // With an empty revision, the model still reads as vendor and product joined by one blank,
    // with no blank left at its end.
    drive.PRODUCTREVISION = "";
    PartitionList partitions;
    // Only the first partition has boot indicator 0x80; the summary's file system and "Yes" come
    // from it.
    AddPartition(partitions, Partition(63, 4000, 0x0C, 0x80));
    AddPartition(partitions, Partition(4063, 4000, 0x83, 0));
    const ImageInformation info = Describe("disk.ifc", drive, partitions);
    EXPECT_TRUE(info.physical);
    EXPECT_EQ(info.typeLabel, "Model Name");
    EXPECT_EQ(info.type, "RIG Stick");
    EXPECT_EQ(info.partitions, (std::vector<std::string>{"Partition 1", "Partition 2"}));
    EXPECT_EQ(info.fileSystem, TypeName(0x0C));
    EXPECT_EQ(info.active, "Yes");
    // Compressed: both sizes, the algorithm and the ratio.
    const ImageFileInfo& file = m_image.FileInfo();
    // 8192 sectors of 512 bytes are 4 194 304 bytes, which shows as 4.00 MB after the compressed
    // size, followed by the method and the ratio.
    EXPECT_EQ(info.size, CValueFormatter().Size(file.CompressedSize) + " / 4.00 MB (RLE " +
                             CValueFormatter::Percent(file.CompressionRatio) + ")");

    PartitionInformation second;
    // Partition indices start at 0, so 1 is the second partition and 2 is past the end and fails.
    ASSERT_TRUE(DescribePartition(m_image, 1, second));
    EXPECT_EQ(second.offset, "2 080 256 bytes");
    EXPECT_EQ(second.length, "2 048 000 bytes");
    EXPECT_EQ(second.fileSystem, TypeName(0x83));
    EXPECT_EQ(second.active, "No");
    EXPECT_FALSE(DescribePartition(m_image, 2, second));
}

TEST_F(ImageInformationTest, ADiskWithoutModelShowsADash) {
    const ImageInformation info = Describe("nomodel.ifu", Drive("Physical Drive", 64), {});
    EXPECT_EQ(info.type, "-");
    EXPECT_TRUE(info.partitions.empty());
}

TEST_F(ImageInformationTest, ARawFloppyDumpHasNoChecksumNorTime) {
    const std::string path = m_dir.File("floppy.img");
    // 1 474 560 bytes are 2880 sectors of 512 bytes, which show as 1440 kB.
    WriteWholeFile(path, std::vector<std::uint8_t>(1474560, 0xF6));
    ASSERT_TRUE(ReadImageForDisplay(m_ui, path, m_image));
    const ImageInformation info = DescribeImage(m_image);
    EXPECT_EQ(info.size, "1440 kB (Uncompressed)");
    EXPECT_EQ(info.sectors, "2 880");
    // A raw dump carries no checksum or creation time, so both show a dash.
    EXPECT_EQ(info.checksum, "-");
    EXPECT_EQ(info.creationTime, "-");
}

// A downloaded image is described from its decoded start: a floppy dump in
// gzip (whose size gzip records) and a disk piped through zstd (whose size is
// not recorded) name their compression in the size line.
TEST_F(ImageInformationTest, ADownloadedImageNamesItsCompression) {
    const std::string raw = m_dir.File("floppy.img");
    WriteWholeFile(raw, std::vector<std::uint8_t>(1474560, 0xF6));
    struct Case {
        const char* name;
        const char* command;
        const char* sizeEnd;
        const char* sectors;
    };
    const Case cases[] = {
        {"floppy.img.gz", "gzip -c", " / 1440 kB (gzip ", "2 880"},
        {"piped.img.zst", "zstd -q -c <", " / ? (zstd, the uncompressed size is not recorded)", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.File(c.name);
        // gzip reads the file by name, while zstd reads standard input, which is why the expected
        // size line says its uncompressed size is not recorded.
        ASSERT_EQ(std::system((std::string(c.command) + " '" + raw + "' > '" + path + "'").c_str()), 0);
        ASSERT_TRUE(ReadImageForDisplay(m_ui, path, m_image))
            << (m_ui.messages.empty() ? "" : m_ui.messages[0]);
        const ImageInformation info = DescribeImage(m_image);
        // Only a part of the size line is checked: for gzip, the text after "(gzip " is left open.
        EXPECT_NE(info.size.find(c.sizeEnd), std::string::npos) << info.size;
        // When the uncompressed size is not recorded, the sector count shows as 0.
        EXPECT_EQ(info.sectors, c.sectors);
    }
}

TEST_F(ImageInformationTest, WhatIsNoImageFileIsRefusedClearly) {
    const std::string folder = m_dir.File("folder.ifc");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string damaged = m_dir.File("damaged.ifc");
    // 4000 bytes of 'x' make a readable file without a valid signature.
    WriteWholeFile(damaged, std::string(4000, 'x'));
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {folder, folder + " is a folder, not an image file."},
        {"/dev/null", "/dev/null is not an image file: only files can be written to a disk drive."},
        {m_dir.File("missing.ifc"), "Failed to open " + m_dir.File("missing.ifc") + "."},
        {damaged, damaged + " does not contain a valid image file signature."},
    };
    for (const Case& c : cases) {
        // A fresh UI and image for each case make the message count exactly the one for that path.
        RecordingUi ui;
        CImageFile image;
        EXPECT_FALSE(ReadImageForDisplay(ui, c.path, image)) << c.path;
        ASSERT_EQ(ui.messages.size(), 1u) << c.path;
        // rfind with position 0 is a starts-with check, so the message may carry more text after
        // the expected start.
        EXPECT_EQ(ui.messages[0].rfind(c.message, 0), 0u) << ui.messages[0];
    }
}

} // namespace
