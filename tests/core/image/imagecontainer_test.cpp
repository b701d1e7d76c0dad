// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/imagecontainer.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

// A container with every part filled in, so the round trip below compares drive, partition, file
// and trailer records.
ImageContainer KnownImage() {
    ImageContainer c;
    c.drive.DRIVETYPE = kDriveTypeRemovable;
    c.drive.DRIVETYPEICON = kDriveRemovable;
    c.drive.VOLUMENAME = "STICK";
    c.drive.FILESYSTEMNAME = "FAT32";
    c.drive.SECTORSTOTAL = c.drive.SECTORSUSED = 8;
    c.drive.BUFFERSIZE = 512;
    CPartitionInfo p;
    p.PartitionLength = 4096;
    p.PartitionType = 0x0C;
    AddPartition(c.partitions, p);
    // The angle brackets in the description must survive the write and the read back unchanged.
    c.file.Description = "four <KB>";
    c.file.UncompressedSize = 4096;
    c.file.CreationTime = 1234567890;
    c.file.Crc32 = 42;
    c.trailer.Kind = 1;
    c.trailer.Signature = ImageTrailer::kSignature;
    return c;
}

// Writes 4096 data bytes and the container around them, as an IFU file.
std::string WriteIfu(const TempDir& dir, ImageContainer& c) {
    std::string path = dir.File("known.ifu");
    platform::File file;
    EXPECT_TRUE(file.Open(path, platform::File::WriteAccess, platform::File::Disposition::CreateAlways));
    std::string data(4096, 'd');
    EXPECT_TRUE(file.Write(data.data(), data.size()));
    // The data region is set before the sections are appended.
    c.trailer.Data = {0, 4096};
    CErrorInfo error;
    // AppendContainerInfo takes c by reference; the test later reads the section regions from
    // c.trailer, so these regions are filled in by this call. The trailer is appended after it so
    // that it carries those regions.
    EXPECT_EQ(AppendContainerInfo(file, path, c, error), 0) << error.Text;
    EXPECT_EQ(AppendImageTrailer(file, path, c.trailer, error), 0) << error.Text;
    EXPECT_TRUE(file.Close());
    return path;
}

TEST(ImageContainerTest, WrittenFileHoldsSectionsThenTrailer) {
    TempDir dir;
    ImageContainer c = KnownImage();
    std::string path = WriteIfu(dir, c);

    std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    std::string drive = WriteDriveInfoSection(c.drive);
    std::string parts = WritePartitionInfoSection(c.partitions);
    std::string file = WriteFileInfoSection(c.file, 1);
    // The file is 4096 data bytes, the three sections in order, and then a trailer of 164 bytes at
    // the very end.
    ASSERT_EQ(bytes.size(), 4096 + drive.size() + parts.size() + file.size() + 164);
    std::string all(bytes.begin(), bytes.end());
    EXPECT_EQ(all.substr(4096, drive.size()), drive);
    EXPECT_EQ(all.substr(4096 + drive.size(), parts.size()), parts);
    EXPECT_EQ(all.substr(4096 + drive.size() + parts.size(), file.size()), file);
    // Region ends are exclusive: the drive section starts right after the data and ends where the
    // partition section starts.
    EXPECT_EQ(c.trailer.DriveInfo, (FileRegion{4096, 4096 + drive.size()}));
    EXPECT_EQ(c.trailer.FileInfo.end, bytes.size() - 164);
    auto tail = c.trailer.ToBytes();
    // The last 164 bytes of the file must equal the trailer's own serialised form.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - 164));

    platform::File in;
    ASSERT_TRUE(in.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting));
    ImageContainer back;
    CErrorInfo error;
    // Reading back must give every part unchanged, including the regions the writer filled in.
    ASSERT_EQ(ReadContainerInfo(in, path, back, error), 0) << error.Text;
    EXPECT_EQ(back.trailer, c.trailer);
    EXPECT_EQ(back.drive, c.drive);
    EXPECT_EQ(back.partitions, c.partitions);
    EXPECT_EQ(back.file, c.file);
}

// Damages a valid file in one way and expects one message.
struct DamageCase {
    const char* what;
    void (*damage)(std::vector<std::uint8_t>& bytes);
    const char* message; // %s stands for the path
};

// Writes v in little-endian order at a byte offset within the trailer, which starts 164 bytes
// before the end. For example, v = 0x0102 gives the bytes 02 01 followed by six zeros.
void PutTrailerU64(std::vector<std::uint8_t>& b, std::size_t field, std::uint64_t v) {
    std::size_t at = b.size() - 164 + field;
    for (int i = 0; i < 8; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Each case changes a copy of a valid file; the offsets passed to PutTrailerU64 select trailer
// fields as the case names describe.
const DamageCase kDamage[] = {
    {"shorter than a trailer", [](std::vector<std::uint8_t>& b) { b.resize(100); },
     "%s does not contain a valid image file signature."},
    {"empty", [](std::vector<std::uint8_t>& b) { b.clear(); },
     "%s does not contain a valid image file signature."},
    {"signature reversed",
     [](std::vector<std::uint8_t>& b) {
         // Overwriting the file's last two bytes breaks the signature check, as the case name
         // says.
         b[b.size() - 2] = 0xBB;
         b[b.size() - 1] = 0x66;
     },
     "%s does not contain a valid image file signature."},
    {"version 4", [](std::vector<std::uint8_t>& b) { b[b.size() - 3] = 4; },
     "The file %s was created with a newer version of Dravelon.\nPlease download the new version to open the "
     "file."},
    {"section beyond the end", [](std::vector<std::uint8_t>& b) { PutTrailerU64(b, 40, b.size() + 100); },
     "The image file %s is damaged: its trailer points outside the file."},
    {"section overlapping the trailer",
     [](std::vector<std::uint8_t>& b) { PutTrailerU64(b, 72, b.size() - 100); },
     "The image file %s is damaged: its trailer points outside the file."},
    {"end before start", [](std::vector<std::uint8_t>& b) { PutTrailerU64(b, 32, 4097 + 3000); },
     "The image file %s is damaged: its trailer points outside the file."},
    {"huge offsets", [](std::vector<std::uint8_t>& b) { PutTrailerU64(b, 40, UINT64_MAX); },
     "The image file %s is damaged: its trailer points outside the file."},
    {"self-extracting stub reaching into the data",
     [](std::vector<std::uint8_t>& b) {
         // Both edits are needed for this case: the kind byte is set to 3, and 1 is written at
         // trailer offset 8.
         b[b.size() - 4] = 3; // kind
         PutTrailerU64(b, 8, 1);
     },
     "The image file %s is damaged: its trailer points outside the file."},
    {"kind 0", [](std::vector<std::uint8_t>& b) { b[b.size() - 4] = 0; },
     "The image file %s is damaged: its trailer names an unknown kind of image file (0)."},
    {"kind 9", [](std::vector<std::uint8_t>& b) { b[b.size() - 4] = 9; },
     "The image file %s is damaged: its trailer names an unknown kind of image file (9)."},
    {"section reaching into the data", [](std::vector<std::uint8_t>& b) { PutTrailerU64(b, 32, 4000); },
     "The image file %s is damaged: the parts its trailer locates overlap or leave gaps."},
    {"two sections sharing bytes", [](std::vector<std::uint8_t>& b) { PutTrailerU64(b, 48, 4096 + 10); },
     "The image file %s is damaged: the parts its trailer locates overlap or leave gaps."},
    {"drive info is not XML", [](std::vector<std::uint8_t>& b) { b[4096 + 30] = '<'; },
     "The image file %s is damaged: its DRIVEINFO section cannot be read."},
    {"drive info cut short", [](std::vector<std::uint8_t>& b) { PutTrailerU64(b, 40, 4096 + 60); },
     "The image file %s is damaged: its DRIVEINFO section cannot be read."},
};

// Every case must fail with a negative code and its exact message, and leave error.Code at 0.
TEST(ImageContainerTest, DamagedFilesGiveClearMessages) {
    TempDir dir;
    ImageContainer c = KnownImage();
    std::string good = WriteIfu(dir, c);
    std::vector<std::uint8_t> original = ReadWholeFile(good);
    for (const DamageCase& d : kDamage) {
        std::vector<std::uint8_t> bytes = original;
        d.damage(bytes);
        std::string path = dir.File("damaged.ifu");
        WriteWholeFile(path, bytes);
        platform::File in;
        ASSERT_TRUE(in.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting));
        ImageContainer back;
        CErrorInfo error;
        EXPECT_LT(ReadContainerInfo(in, path, back, error), 0) << d.what;
        std::string expected = d.message;
        // The %s placeholder in the expected message is replaced by the damaged file's path.
        expected.replace(expected.find("%s"), 2, path);
        EXPECT_EQ(error.Text, expected) << d.what;
        EXPECT_EQ(error.Code, 0u) << d.what;
    }
}

TEST(ImageContainerTest, SectionsAboveTheCapAreRefusedBeforeReading) {
    TempDir dir;
    std::string path = dir.File("big.ifu");
    // A sparse file: a 5 MiB "section" costs no disk space.
    platform::File file;
    ASSERT_TRUE(file.Open(path, platform::File::ReadAccess | platform::File::WriteAccess,
                          platform::File::Disposition::CreateAlways));
    ImageTrailer t;
    t.Kind = 1;
    t.Signature = ImageTrailer::kSignature;
    // The drive section is one byte over kMaxSectionSize, and the trailer sits right after it.
    t.DriveInfo = {0, kMaxSectionSize + 1};
    auto bytes = t.ToBytes();
    ASSERT_TRUE(file.WriteAt(kMaxSectionSize + 1, bytes.data(), bytes.size()));
    ImageContainer back;
    CErrorInfo error;
    EXPECT_LT(ReadContainerInfo(file, path, back, error), 0);
    // The oversized section is refused with the same message as a DRIVEINFO section that cannot be
    // parsed.
    EXPECT_EQ(error.Text, "The image file " + path + " is damaged: its DRIVEINFO section cannot be read.");
}

TEST(ImageContainerTest, RawImageInfoFromAFile) {
    TempDir dir;
    std::string path = dir.File("floppy.img");
    // A raw image of 1474560 bytes; 1474560 / 512 gives the 2880 sectors expected below, and the
    // reader reports it as a floppy disk.
    WriteWholeFile(path, std::vector<std::uint8_t>(1474560, 0xF6));
    platform::File in;
    ASSERT_TRUE(in.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting));
    DriveInfo d;
    PartitionList p;
    CErrorInfo error;
    ASSERT_EQ(ReadRawImageInfo(in, path, d, p, error), 0);
    EXPECT_EQ(d.DRIVETYPE, "Floppy Disk");
    EXPECT_EQ(d.SECTORSTOTAL, 2880u);
}

} // namespace
