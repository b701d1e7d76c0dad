// SPDX-License-Identifier: GPL-3.0-or-later
// Downloaded disk images written by the program onto real block devices: each
// format the standard tools make lands on a loop device byte for byte, read
// back directly from the device; a download cut short stops with exit code 0
// and says how far the disk was written; and a disk that loses or changes
// writes (the fault disk) is caught by reading the write back, with the
// sectors listed, while without the read-back it would pass.
#include "dravelonprogram.h"
#include "faultdiskmount.h"
#include "loopdevice.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kImageSectors = 6144; // 3 MiB: several blocks of a transfer
constexpr std::uint64_t kDeviceSectors = 8192;

// The first `bytes` bytes of a device, read directly from it.
Bytes DeviceStart(const std::string& device, std::size_t bytes) {
    Bytes data(bytes);
    const int fd = ::open(device.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << device;
    if (fd >= 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        EXPECT_EQ(::pread(fd, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
        ::close(fd);
    }
    return data;
}

class DownloadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = LoopDevicesUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        m_program.Settings({{"Confirmation/WarnDriveType", "0"}});
        DiskImage disk(kImageSectors);
        disk.Pattern(0, kImageSectors);
        std::fill(disk.Sector(0), disk.Sector(0) + 512, 0);
        disk.Entry(0, 0, 0x80, 0x83, 2048, kImageSectors - 2048);
        m_image = disk.Bytes();
        m_raw = m_dir.File("disk.img");
        WriteWholeFile(m_raw, m_image);
    }

    // Makes a file in the test's folder with a shell command that reads IN and
    // writes OUT.
    std::string Make(const std::string& name, const std::string& command) {
        const std::string out = m_dir.File(name);
        const std::string line = "cd '" + m_dir.Path() + "' && IN=disk.img OUT='" + out + "' && " + command;
        EXPECT_EQ(RunCommand(line), 0) << line;
        return out;
    }

    TempDir m_dir;
    DravelonProgram m_program{m_dir.File("config")};
    Bytes m_image;
    std::string m_raw;
};

TEST_F(DownloadsTest, EachFormatLandsOnTheDevice) {
    struct Case {
        const char* name;
        const char* command;
    };
    const Case cases[] = {
        {"raw.img", "cp \"$IN\" \"$OUT\""},
        {"disk.img.xz", "xz -T2 --block-size=1MiB -c \"$IN\" > \"$OUT\""},
        {"disk.img.gz", "gzip -c \"$IN\" > \"$OUT\""},
        {"disk.img.zst", "zstd -q -c \"$IN\" > \"$OUT\""},
        {"piped.img.zst", "zstd -q -c < \"$IN\" > \"$OUT\""},
        {"disk.img.bz2", "lbzip2 -n2 -c \"$IN\" > \"$OUT\""},
        {"disk.zip", "zip -q \"$OUT\" \"$IN\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c.name, c.command);
        const std::string backing = m_dir.File("device.disk");
        WriteWholeFile(backing, Bytes(kDeviceSectors * 512, 0xEE));
        LoopDevice loop(backing);
        ASSERT_EQ(loop.Problem(), "");
        std::string output;
        EXPECT_EQ(m_program.Run("/ftd /i '" + path + "' /o " + loop.Path(), output), 1) << output;
        const Bytes device = DeviceStart(loop.Path(), kDeviceSectors * 512);
        EXPECT_TRUE(Bytes(device.begin(), device.begin() + static_cast<std::ptrdiff_t>(m_image.size())) ==
                    m_image);
        EXPECT_TRUE(std::all_of(device.begin() + static_cast<std::ptrdiff_t>(m_image.size()), device.end(),
                                [](std::uint8_t b) { return b == 0xEE; }));
    }
}

// A download cut short in each format: the write stops with the file named
// damaged and says how far the disk was written; what it wrote is the image's
// start, and nothing was written past it. An xz file lacks its index at the
// end, and so is refused before anything is written.
TEST_F(DownloadsTest, DownloadCutShortSaysHowFarTheDiskWasWritten) {
    struct Case {
        const char* name;
        const char* command;
        const char* format;
        bool refusedBeforeWriting;
    };
    const Case cases[] = {
        {"cut.img.xz", "xz -T2 --block-size=512KiB -c \"$IN\" > \"$OUT\"", "xz", true},
        {"cut.img.gz", "gzip -c \"$IN\" > \"$OUT\"", "gzip", false},
        {"cut.img.zst", "zstd -q -c \"$IN\" > \"$OUT\"", "zstd", false},
        {"cut.img.bz2", "bzip2 -c \"$IN\" > \"$OUT\"", "bzip2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c.name, c.command);
        Bytes bytes = ReadWholeFile(path);
        bytes.resize(bytes.size() * 3 / 4);
        WriteWholeFile(path, bytes);
        const std::string backing = m_dir.File("device.disk");
        WriteWholeFile(backing, Bytes(kDeviceSectors * 512, 0xEE));
        LoopDevice loop(backing);
        ASSERT_EQ(loop.Problem(), "");
        std::string output;
        EXPECT_EQ(m_program.Run("/ftd /i '" + path + "' /o " + loop.Path(), output), 0);
        EXPECT_NE(
            output.find(path + " is damaged: the file ends before its " + c.format + " data are complete."),
            std::string::npos)
            << output;
        EXPECT_EQ(output.find(" had been written to " + loop.Path() + " when the write stopped.") ==
                      std::string::npos,
                  c.refusedBeforeWriting)
            << output;
        // Whatever reached the device is the image's own start.
        const Bytes device = DeviceStart(loop.Path(), kDeviceSectors * 512);
        const auto differs =
            std::mismatch(m_image.begin(), m_image.end(), device.begin()).first - m_image.begin();
        EXPECT_TRUE(
            std::all_of(device.begin() + differs, device.end(), [](std::uint8_t b) { return b == 0xEE; }))
            << "the device differs from the image at " << differs;
    }
}

class LyingDiskTest : public DownloadsTest {
protected:
    void SetUp() override {
        DownloadsTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (std::string why = FaultDisksUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        m_backing = m_dir.File("lying.disk");
        WriteWholeFile(m_backing, Bytes(kDeviceSectors * 512, 0));
        m_disk = std::make_unique<FaultDiskMount>(m_backing);
        ASSERT_EQ(m_disk->Problem(), "");
    }

    std::string m_backing;
    std::unique_ptr<FaultDiskMount> m_disk;
};

// Two sectors dropped and one changed (its first byte inverted, as a failing
// stick's cell would): reading the write back finds exactly those and fails
// the write.
TEST_F(LyingDiskTest, VerifyFindsTheSectorsTheDiskLost) {
    ASSERT_TRUE(m_disk->SetFaults("write-drop 100-101\nwrite-change 3000\n")) << m_disk->Problem();
    const std::string path = Make("disk.img.gz", "gzip -c \"$IN\" > \"$OUT\"");
    std::string output;
    EXPECT_EQ(m_program.Run("/ftd /i '" + path + "' /o " + m_disk->Device(), output), 0) << output;
    EXPECT_NE(output.find("Reading " + m_disk->Device() + " back after the write found sectors that differ"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("\n3 (1.50 kB) of 6 144 (3.00 MB), 0.05 %\n"), std::string::npos) << output;
    EXPECT_NE(output.find("\n101 - 102\t"), std::string::npos) << output;
    EXPECT_NE(output.find("\n3 001\t"), std::string::npos) << output;
    // The backing file shows that the disk lied; the program read it back
    // from the disk, not from the page cache.
    const Bytes backing = ReadWholeFile(m_backing);
    EXPECT_EQ(backing[100 * 512 + 7], 0);
    EXPECT_EQ(backing[3000 * 512], static_cast<std::uint8_t>(~m_image[3000 * 512]));
    EXPECT_GE(m_disk->SectorCounts(101).reads, 1u);
}

// Without the read-back, the same disk would be taken to hold the image.
TEST_F(LyingDiskTest, WithoutVerifyTheLieGoesUnnoticed) {
    ASSERT_TRUE(m_disk->SetFaults("write-drop 100-101\n")) << m_disk->Problem();
    std::string output;
    EXPECT_EQ(m_program.Run("/ftd /i '" + m_raw + "' /o " + m_disk->Device() + " /nv", output), 1) << output;
    m_program.Settings({{"Confirmation/WarnDriveType", "0"}, {"Disk Access/VerifyWriteDisk", "0"}});
    EXPECT_EQ(m_program.Run("/ftd /i '" + m_raw + "' /o " + m_disk->Device(), output), 1) << output;
    EXPECT_EQ(m_program.Run("/ftd /i '" + m_raw + "' /o " + m_disk->Device() + " /v", output), 0) << output;
}

} // namespace
