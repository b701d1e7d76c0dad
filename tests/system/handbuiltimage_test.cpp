// SPDX-License-Identifier: GPL-3.0-or-later
// Image files put together by hand from the format's tables (HandBuiltImage),
// plain, run-length encoded and bzip2-compressed, judged by the program: the
// check finds them intact (and a changed byte corrupt), a conversion to a raw
// image gives back the disk, and writing them to a loop device puts the disk
// there byte for byte. So the program reads the format, not only what its own
// writer makes.
#include "dravelonprogram.h"
#include "handbuiltimage.h"
#include "loopdevice.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kSectors = 2048; // 1 MiB
constexpr std::uint8_t kFill = 0xEE;

using Bytes = std::vector<std::uint8_t>;

// A disk worth encoding: a partition table, patterns, long runs of equal
// bytes (runs longer than one count byte holds, and of exactly two bytes), and
// a sector holding the bad-sector marker, which is data like any other.
Bytes Disk() {
    DiskImage disk(kSectors);
    disk.Pattern(1, kSectors - 1);
    disk.Entry(0, 0, 0x80, 0x0C, 63, kSectors - 63);
    std::fill(disk.Sector(1000), disk.Sector(1500), 0);
    std::fill(disk.Sector(1600), disk.Sector(1601), 0x41);
    disk.Sector(1700)[10] = disk.Sector(1700)[11] = 0x99;
    disk.Sector(1700)[12] = 0x98;
    std::fill(disk.Sector(77), disk.Sector(78), 0);
    std::memcpy(disk.Sector(77), "BAD SECTOR DUMMY BLOCK", 22);
    return disk.Bytes();
}

class HandBuiltImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = LoopDevicesUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        m_image.sectors = Disk();
        m_image.sectorsUsed = kSectors;
        m_image.partitions = {{63, kSectors - 63, 0x0C, 128}};
        WriteWholeFile(m_dir.File("target.disk"), Bytes(kSectors * 512, kFill));
        m_target = std::make_unique<LoopDevice>(m_dir.File("target.disk"));
        ASSERT_FALSE(m_target->Path().empty()) << m_target->Problem();
        m_program.Settings();
    }

    std::string File(const std::string& name) const { return "'" + m_dir.File(name) + "'"; }

    TempDir m_dir;
    HandBuiltImage m_image;
    std::unique_ptr<LoopDevice> m_target;
    DravelonProgram m_program{m_dir.File("config")};
    std::string m_output;
};

TEST_F(HandBuiltImageTest, EveryEncodingIsCheckedConvertedAndWritten) {
    struct Case {
        const char* file;
        HandBuiltImage::Data data;
    };
    const Case cases[] = {{"plain.ifu", HandBuiltImage::Data::Plain},
                          {"rle.ifc", HandBuiltImage::Data::Rle},
                          {"bzip2.ifc", HandBuiltImage::Data::Bzip2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_image.data = c.data;
        std::string problem;
        ASSERT_TRUE(m_image.Write(m_dir.File(c.file), problem)) << problem;

        EXPECT_EQ(m_program.Run("/cfi /i " + File(c.file), m_output), 1) << m_output;
        EXPECT_NE(m_output.find("File content has been verified and is OK."), std::string::npos) << m_output;

        ASSERT_EQ(m_program.Run("/ftf /i " + File(c.file) + " /o " + File("back.img"), m_output), 1)
            << m_output;
        EXPECT_TRUE(ReadWholeFile(m_dir.File("back.img")) == m_image.sectors);
        std::remove(m_dir.File("back.img").c_str());

        WriteWholeFile(m_dir.File("target.disk"), Bytes(kSectors * 512, kFill));
        ASSERT_EQ(m_program.Run("/ftd /i " + File(c.file) + " /o " + m_target->Path(), m_output), 1)
            << m_output;
        EXPECT_TRUE(ReadWholeFile(m_dir.File("target.disk")) == m_image.sectors);
    }

    // The check compares with the CRC-32 the file states: one byte changed in
    // the data is found.
    Bytes file = ReadWholeFile(m_dir.File("plain.ifu"));
    file[300 * 512 + 7] ^= 0x01;
    WriteWholeFile(m_dir.File("plain.ifu"), file);
    EXPECT_EQ(m_program.Run("/cfi /i " + File("plain.ifu"), m_output), 1) << m_output;
    EXPECT_NE(m_output.find("File content is corrupt."), std::string::npos) << m_output;
}

} // namespace
