// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux device layer against real block devices: a loop device over an
// image file whose partition table the test writes by hand.
#include "core/drive/diskdrive.h"
#include "core/drive/drivetext.h"
#include "loopdevice.h"
#include "platform/linux/devicemonitor.h"
#include "platform/linux/linuxdevicesystem.h"
#include "platform/linux/mountinfo.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// 131072 sectors × 512 bytes = 67108864 bytes.
constexpr std::uint64_t kSectors = 131072; // 64 MiB

// Makes a single pread, so the result may be shorter than `size` near the end of the file. It is
// empty when the file cannot be opened, when the read fails or when nothing is left.
std::vector<std::uint8_t> ReadFileAt(const std::string& path, std::uint64_t offset, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t n = fd >= 0 ? ::pread(fd, bytes.data(), size, static_cast<off_t>(offset)) : -1;
    if (fd >= 0) {
        ::close(fd);
    }
    // n is -1 on failure; resizing to 0 keeps a negative value out of the size.
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

// Two primary partitions (FAT16 with a file system, Linux) and an extended
// partition holding one logical partition (NTFS type); every other sector holds
// a pattern.
class LoopDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = LoopDevicesUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        // The layout, in sectors: FAT16 2048–22527, Linux 22528–43007 (directly after it), and an
        // extended partition 43008–124927. The extended partition holds a logical partition at
        // 45056–86015. The last 6144 sectors belong to no partition.
        DiskImage image(kSectors);
        image.Pattern(0, kSectors);
        // Clears the pattern from the two table sectors (the MBR and the extended boot record at
        // 43008) before Entry fills them.
        std::fill(image.Sector(0), image.Sector(1), 0);
        std::fill(image.Sector(43008), image.Sector(43009), 0);
        image.Entry(0, 0, 0x80, 0x06, 2048, 20480)
            .Entry(0, 1, 0x00, 0x83, 22528, 20480)
            .Entry(0, 2, 0x00, 0x05, 43008, 81920);
        // Table sector 43008, slot 0. Its start of 2048 is counted from that boot record, so the
        // partition begins at absolute sector 43008 + 2048 = 45056.
        image.Entry(43008, 0, 0x00, 0x07, 2048, 40960);
        m_image = m_dir.File("disk.img");
        image.Save(m_image);
        m_loop = std::make_unique<LoopDevice>(m_image);
        if (m_loop->Path().empty()) {
            GTEST_SKIP() << "cannot attach a loop device: " << m_loop->Problem();
        }
        std::string output;
        // The label and the serial given here are what the first volume is expected to report at
        // the end of DiskAndVolumesAreEnumeratedAndDescribed.
        ASSERT_EQ(RunCommand("mkfs.fat -F 16 -n DRAVELON -i 1A2B3C4D " + m_loop->Partition(1), &output), 0)
            << output;
    }

    // Finds this test's loop device among all the machine's physical drives by its path. When it
    // is missing, the failure is recorded and an empty drive bound to m_system is returned, so the
    // calling test fails at its next checks instead of crashing.
    CDiskDrive PhysicalDrive() {
        DriveList list;
        CErrorInfo error;
        EXPECT_EQ(EnumeratePhysicalDrives(list, 1, error, m_system), 0) << error.Text;
        for (const CDiskDrive& drive : list) {
            if (drive.Name() == m_loop->Path()) {
                return drive;
            }
        }
        ADD_FAILURE() << m_loop->Path() << " is not among the physical drives";
        return CDiskDrive(m_system);
    }

    TempDir m_dir;
    std::string m_image;
    std::unique_ptr<LoopDevice> m_loop;
    // Members are destroyed in reverse order, so the loop device is detached before m_dir goes.
    platform::LinuxDeviceSystem m_system;
};

TEST_F(LoopDeviceTest, DiskAndVolumesAreEnumeratedAndDescribed) {
    CDiskDrive disk = PhysicalDrive();
    const std::string name = m_loop->Name();
    EXPECT_EQ(disk.Info().DRIVETYPE, "Physical Drive");
    // Only partitions that are volumes are listed: the extended partition (p3) is left out, and
    // the logical partition carries the kernel's number 5.
    EXPECT_EQ(disk.DriveLetters(), name + "p1 " + name + "p2 " + name + "p5");
    EXPECT_EQ(disk.Info().INTERFACETYPE, "Virtual");
    EXPECT_EQ(disk.Info().MEDIATYPE, "Fixed Media");
    ASSERT_EQ(disk.Refresh(), 0) << disk.Error().Text;
    EXPECT_EQ(disk.Info().SECTORSTOTAL, kSectors);
    EXPECT_EQ(disk.Info().BYTESPERSEC, 512u);
    // 131072 / 1000 = 131.072, which rounds down to 131 sectors.
    EXPECT_EQ(disk.Info().BUFFERSIZE, 131u * 512); // a thousandth, in whole sectors
    // The end of the first partition, the second one, and the logical one with
    // the gap in front of it.
    EXPECT_EQ(disk.Info().SECTORSUSED, 22528u + 20480 + 2048 + 40960);
    struct Entry {
        std::uint64_t start, sectors;
        std::uint32_t hidden;
        std::uint8_t type, boot;
    };
    // Eight slots: four primary ones, then four of the extended boot record. Primary partitions
    // have hidden sectors equal to their start. The logical partition (slot 4) has absolute start
    // 45056 but hidden 2048, counted from its boot record. A boot flag of 0x80 reads back as 1.
    // Empty slots are all zero, and SECTORSUSED is 43008 + 2048 + 40960 = 86016.
    const Entry expected[] = {{2048, 20480, 2048, 0x06, 1},
                              {22528, 20480, 22528, 0x83, 0},
                              {43008, 81920, 43008, 0x05, 0},
                              {0, 0, 0, 0, 0},
                              {45056, 40960, 2048, 0x07, 0},
                              {0, 0, 0, 0, 0},
                              {0, 0, 0, 0, 0},
                              {0, 0, 0, 0, 0}};
    ASSERT_EQ(disk.Layout().Entries.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const CPartitionInfo& e = disk.Layout().Entries[i];
        EXPECT_EQ(e.StartingOffset, expected[i].start * 512) << i;
        EXPECT_EQ(e.PartitionLength, expected[i].sectors * 512) << i;
        EXPECT_EQ(e.HiddenSectors, expected[i].hidden) << i;
        EXPECT_EQ(e.PartitionType, expected[i].type) << i;
        EXPECT_EQ(e.BootIndicator, expected[i].boot) << i;
    }
    ASSERT_EQ(disk.Partitions().size(), 3u);
    // The logical partition is the third in this list and carries number 3, not the kernel's 5.
    EXPECT_EQ(disk.Partitions()[2].PartitionNumber, 3u);
    EXPECT_EQ(disk.Partitions()[2].PartitionType, 0x07);
    EXPECT_EQ(DriveDisplayText(disk), m_loop->Path() + " [" + disk.DriveLetters() + "] [64.00 MB]");

    DriveList volumes;
    CErrorInfo error;
    ASSERT_EQ(EnumerateLogicalDrives(volumes, 1, error, m_system), 0) << error.Text;
    std::vector<CDiskDrive> mine;
    for (const CDiskDrive& volume : volumes) {
        // rfind with position 0 tests for a prefix, keeping only this loop device's partitions out
        // of every volume on the machine.
        if (volume.Name().rfind(m_loop->Path() + "p", 0) == 0) {
            mine.push_back(volume);
        }
    }
    ASSERT_EQ(mine.size(), 3u); // the extended partition is no volume
    const std::uint64_t sizes[] = {20480, 20480, 40960};
    // The names follow the partition types 0x06, 0x83 and 0x07, in the same order as `sizes`.
    const char* fileSystems[] = {"FAT16 >32MB", "Linux Ext2/Ext3", "NTFS"};
    for (std::size_t i = 0; i < mine.size(); ++i) {
        CDiskDrive& volume = mine[i];
        EXPECT_EQ(volume.Info().DRIVETYPE, "Local Disk");
        ASSERT_EQ(volume.Refresh(), 0) << volume.Error().Text;
        EXPECT_EQ(volume.Info().SECTORSTOTAL, sizes[i]);
        EXPECT_EQ(volume.Info().SECTORSUSED, sizes[i]);
        ASSERT_EQ(volume.Partitions().size(), 1u);
        EXPECT_EQ(DriveDisplayText(volume, "#DRIVETYPE# [#DRIVELETTER#] #FILESYSTEM#"),
                  "Local Disk [" + volume.KernelName() + "] " + fileSystems[i]);
    }
    EXPECT_EQ(mine[0].Name(), m_loop->Partition(1));
    EXPECT_EQ(mine[0].Info().VOLUMENAME, "DRAVELON");
    EXPECT_EQ(mine[0].Info().FILESYSTEMNAME, "FAT");
    EXPECT_EQ(mine[0].Info().VOLUMESERIAL, 0x1A2B3C4Du);
    EXPECT_EQ(mine[0].Partitions()[0].HiddenSectors, 2048u);
    EXPECT_EQ(mine[2].Partitions()[0].HiddenSectors, 2048u); // counted from its boot record
}

TEST_F(LoopDeviceTest, SectorsReadBackWhatTheFileHolds) {
    CDiskDrive disk = PhysicalDrive();
    ASSERT_EQ(disk.Refresh(), 0);
    ASSERT_EQ(disk.Open(kGenericRead), 0) << disk.Error().Text;
    TransferBuffer buffer = disk.BeginTransfer(true);
    ASSERT_TRUE(buffer);
    // BUFFERSIZE is 131 × 512 = 67072 bytes, so block / 512 below asks for exactly 131 sectors.
    const std::uint32_t block = disk.Info().BUFFERSIZE;
    std::uint32_t done = 0;
    ASSERT_EQ(disk.SetPosition(30000ull * 512), 0);
    ASSERT_EQ(disk.ReadSectors(buffer.get(), block, done, false, 1, 30000, block / 512), 0)
        << disk.Error().Text;
    EXPECT_EQ(done, block);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.get(), buffer.get() + block),
              ReadFileAt(m_image, 30000ull * 512, block));
    // Sector by sector around the page cache, as unreadable blocks are read again.
    for (std::uint64_t sector = 90001; sector < 90004; ++sector) {
        ASSERT_EQ(disk.SetPosition(sector * 512), 0);
        // The destination starts three bytes into the transfer buffer, and one sector is read at a
        // time.
        ASSERT_EQ(disk.ReadSectors(buffer.get() + 3, 512, done, true, 3, sector, 1), 0) << disk.Error().Text;
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.get() + 3, buffer.get() + 3 + 512),
                  ReadFileAt(m_image, sector * 512, 512));
    }
    // The 67072 bytes of the block plus three single sectors give 68608 bytes in all.
    EXPECT_EQ(disk.Progress().BytesDone(), block + 3 * 512u);
    EXPECT_EQ(disk.Close(), 0);
}

TEST_F(LoopDeviceTest, WriteLandsInTheFile) {
    CDiskDrive disk = PhysicalDrive();
    ASSERT_EQ(disk.Open(kGenericRead | kGenericWrite), 0) << disk.Error().Text;
    std::vector<std::uint8_t> data(1024);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // A byte sequence of its own, so that the write can be told apart from the image's pattern
        // in the file.
        data[i] = static_cast<std::uint8_t>(i * 13 + 1);
    }
    std::uint32_t written = 0;
    ASSERT_EQ(disk.SetPosition(100 * 512), 0);
    // 1024 bytes are two sectors, written at sector 100.
    ASSERT_EQ(disk.WriteSectors(data.data(), 1024, written, 100, 2), 0) << disk.Error().Text;
    ASSERT_EQ(disk.Close(), 0) << disk.Error().Text;
    EXPECT_EQ(ReadFileAt(m_image, 100 * 512, 1024), data);
    // Sector 102 still holds its pattern byte, so nothing was written beyond the two sectors.
    EXPECT_EQ(ReadFileAt(m_image, 102 * 512, 1)[0], DiskImage::PatternByte(102, 0));
}

// Whole aligned blocks travel past the page cache, odd ones through it; both
// land where they belong and read back alike. A device opened for reading only
// is never written, whichever way a block would go.
TEST_F(LoopDeviceTest, AlignedAndOddTransfersAlike) {
    constexpr std::size_t kBlock = 65536;
    // 128 KiB aligned to 4096 bytes, freed with std::free.
    std::unique_ptr<std::uint8_t, decltype(&std::free)> aligned(
        static_cast<std::uint8_t*>(std::aligned_alloc(4096, 2 * kBlock)), &std::free);
    ASSERT_TRUE(aligned);
    for (std::size_t i = 0; i < 2 * kBlock; ++i) {
        aligned.get()[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    struct Piece {
        const char* name;
        std::uint64_t offset;
        const std::uint8_t* data;
        std::size_t size;
    };
    // The four ranges do not overlap, and the last one ends at 4 MiB + 512 + 64 KiB, inside the 5
    // MiB saved in `before`. This lets each piece be checked after all of them are written. The
    // odd cases use a length of three sectors, a source 512 bytes past the aligned start, and an
    // offset 512 bytes past a MiB boundary.
    const Piece pieces[] = {
        {"aligned block", 1024 * 1024, aligned.get(), kBlock},
        {"odd length", 2 * 1024 * 1024, aligned.get(), 1536},
        {"odd buffer", 3 * 1024 * 1024, aligned.get() + 512, kBlock},
        {"odd offset", 4 * 1024 * 1024 + 512, aligned.get(), kBlock},
    };
    const std::vector<std::uint8_t> before = ReadFileAt(m_image, 0, 5 * 1024 * 1024);

    std::unique_ptr<platform::BlockDevice> readOnly;
    ASSERT_EQ(m_system.Open(m_loop->Path(), platform::kDeviceRead, readOnly), 0);
    for (const Piece& piece : pieces) {
        ASSERT_EQ(readOnly->Seek(piece.offset), 0);
        // Every write through the read-only handle has to fail, whatever its alignment.
        EXPECT_NE(readOnly->Write(piece.data, piece.size), 0) << piece.name;
    }
    ASSERT_EQ(readOnly->Close(), 0);
    EXPECT_EQ(ReadFileAt(m_image, 0, before.size()), before);

    std::unique_ptr<platform::BlockDevice> device;
    ASSERT_EQ(m_system.Open(m_loop->Path(), platform::kDeviceRead | platform::kDeviceWrite, device), 0);
    for (const Piece& piece : pieces) {
        ASSERT_EQ(device->Seek(piece.offset), 0);
        ASSERT_EQ(device->Write(piece.data, piece.size), 0) << piece.name;
        // A successful write moves the position on by exactly its size.
        EXPECT_EQ(device->Position(), piece.offset + piece.size) << piece.name;
    }
    // Flushes so the writes are on the device before ReadFileAt reads the image file through a
    // descriptor of its own.
    ASSERT_EQ(device->Flush(), 0);
    std::unique_ptr<std::uint8_t, decltype(&std::free)> back(
        static_cast<std::uint8_t*>(std::aligned_alloc(4096, 2 * kBlock)), &std::free);
    ASSERT_TRUE(back);
    for (const Piece& piece : pieces) {
        const std::vector<std::uint8_t> expected(piece.data, piece.data + piece.size);
        EXPECT_EQ(ReadFileAt(m_image, piece.offset, piece.size), expected) << piece.name;
        // Each piece is read back twice, into an aligned destination and into one 512 bytes past
        // it, covering both read paths.
        for (std::uint8_t* into : {back.get(), back.get() + 512}) {
            std::size_t done = 0;
            ASSERT_EQ(device->Seek(piece.offset), 0);
            ASSERT_EQ(device->Read(into, piece.size, done), 0) << piece.name;
            EXPECT_EQ(done, piece.size) << piece.name;
            EXPECT_EQ(std::vector<std::uint8_t>(into, into + piece.size), expected) << piece.name;
        }
    }
    EXPECT_EQ(device->Close(), 0);
}

// At the end of the device a read stops short without a failure; a write over
// the end puts down what fits and then fails for want of space.
TEST_F(LoopDeviceTest, TransfersOverTheEndOfTheDevice) {
    constexpr std::uint64_t kEnd = kSectors * 512;
    std::unique_ptr<platform::BlockDevice> device;
    ASSERT_EQ(m_system.Open(m_loop->Path(), platform::kDeviceRead | platform::kDeviceWrite, device), 0);
    std::vector<std::uint8_t> back(2048, 0xEE);
    std::size_t done = 0;
    // 2048 bytes are asked for but only 1024 remain before the end; the call still returns 0 and
    // `done` reports 1024.
    EXPECT_EQ(device->ReadAt(kEnd - 1024, back.data(), back.size(), done), 0);
    EXPECT_EQ(done, 1024u);
    // The 0xEE fill beyond `done` is dropped before the comparison.
    back.resize(done);
    EXPECT_EQ(back, ReadFileAt(m_image, kEnd - 1024, 1024));

    const std::vector<std::uint8_t> data(2048, 0x5C);
    // Of the 2048 bytes, the 1024 that fit are written before ENOSPC. The check after Close relies
    // on this.
    EXPECT_EQ(device->WriteAt(kEnd - 1024, data.data(), data.size()), ENOSPC);
    ASSERT_EQ(device->Seek(kEnd - 512), 0);
    // Only 512 of the 1024 bytes fit before the end.
    EXPECT_EQ(device->Write(data.data(), 1024), ENOSPC);
    EXPECT_EQ(device->Position(), kEnd - 512) << "a failed write does not move on";
    ASSERT_EQ(device->Flush(), 0);
    ASSERT_EQ(device->Close(), 0);
    // The first 512 bytes come from WriteAt alone; the last 512 were written by both calls. All of
    // them are 0x5C.
    EXPECT_EQ(ReadFileAt(m_image, kEnd - 1024, 1024), std::vector<std::uint8_t>(1024, 0x5C));
}

TEST_F(LoopDeviceTest, ProtectionRefusesWithoutTouchingTheDrive) {
    const auto before = ReadFileAt(m_image, 0, 1 << 20);
    // The injected decision protects exactly this loop device. Opening it for writing must fail
    // before any sector is touched, which the comparison with `before` confirms.
    m_system.SetProtectionDecision([&](const std::string& path) { return path == m_loop->Path(); });
    CDiskDrive disk = PhysicalDrive();
    EXPECT_EQ(disk.Open(kGenericRead | kGenericWrite), -1);
    EXPECT_FALSE(disk.IsOpen());
    // rfind at position 0 tests that the error text begins with this sentence.
    EXPECT_EQ(disk.Error().Text.rfind("For security reasons " + m_loop->Path() + " is not allowed", 0), 0u);
    EXPECT_EQ(ReadFileAt(m_image, 0, 1 << 20), before);

    // Without an injected decision the running system's own disk is protected.
    platform::LinuxDeviceSystem system;
    EXPECT_FALSE(system.IsProtected(m_loop->Path()));
    std::string root;
    // When several entries are mounted on "/", the last one listed wins.
    for (const platform::MountEntry& entry : platform::ReadMountInfo()) {
        if (entry.mountPoint == "/") {
            root = entry.source;
        }
    }
    platform::BlockDeviceFacts facts;
    // The test is skipped when the root source is not a /dev/ path (an overlay, for example) or
    // cannot be described.
    if (root.rfind("/dev/", 0) != 0 || system.Describe(root, facts) != 0) {
        GTEST_SKIP() << "the root file system is not on a block device here (" << root << ")";
    }
    EXPECT_TRUE(system.IsProtected(root));
    // Both the root partition and the whole disk that holds it are protected.
    EXPECT_TRUE(system.IsProtected(facts.diskDevicePath));
    CDiskDrive rootDrive(system);
    ASSERT_EQ(rootDrive.InitLogical(root), 0);
    EXPECT_EQ(rootDrive.Open(kGenericWrite), -1);
}

TEST_F(LoopDeviceTest, PartitionTableIsWrittenAndReread) {
    CDiskDrive disk = PhysicalDrive();
    ASSERT_EQ(disk.Refresh(), 0) << disk.Error().Text;
    const auto before = ReadFileAt(m_image, 0, 512);
    const auto bootRecord = ReadFileAt(m_image, 43008 * 512, 512);
    ASSERT_EQ(disk.Open(kGenericRead | kGenericWrite), 0) << disk.Error().Text;
    EXPECT_EQ(disk.UpdateProperties(), 0) << disk.Error().Text;
    ASSERT_EQ(disk.MakePartitionLba(0), 0) << disk.Error().Text; // writes the table and re-reads it
    ASSERT_EQ(disk.Close(), 0);
    const auto after = ReadFileAt(m_image, 0, 512);
    // The first 446 bytes come before the four 16-byte entries at offsets 446 to 509.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 446, after.begin())); // the boot code stays
    // Only the first entry's type is expected to change, from 0x06 to 0x0E. The fourth slot stays
    // empty.
    const std::uint8_t types[] = {0x0E, 0x83, 0x05, 0x00};
    for (int i = 0; i < 4; ++i) {
        // Within an entry, byte 0 is the boot flag, byte 4 the type, and bytes 8 to 15 the start
        // and the length.
        const std::size_t e = 446 + 16 * i;
        EXPECT_EQ(after[e + 4], types[i]) << i;
        EXPECT_EQ(after[e], before[e]) << i; // boot indicator
        // start and length as they were; the cylinder, head and sector fields are
        // made anew from them
        EXPECT_TRUE(std::equal(before.begin() + e + 8, before.begin() + e + 16, after.begin() + e + 8)) << i;
    }
    // The table ends with the 0x55 0xAA signature in its last two bytes.
    EXPECT_EQ(after[510], 0x55);
    EXPECT_EQ(after[511], 0xAA);
    EXPECT_EQ(ReadFileAt(m_image, 43008 * 512, 512), bootRecord); // the logical partition stays
    // Checked only when the kernel reads tables itself. With the partx fallback, p5 need not
    // appear again after the re-read.
    if (m_loop->KernelReadsTables()) {
        EXPECT_EQ(::access(m_loop->Partition(5).c_str(), F_OK), 0) << "the kernel read the table again";
    }
}

TEST_F(LoopDeviceTest, MonitorSeesDevicesComeAndGo) {
    platform::DeviceMonitor monitor;
    // The monitor starts before the second device is attached, so the events of attaching and
    // detaching are not missed.
    ASSERT_EQ(monitor.Start(), 0);
    std::string other = m_dir.File("other.img");
    DiskImage(2048).Save(other);
    std::string name;
    {
        // The device is attached for this scope only and detached when `second` is destroyed.
        LoopDevice second(other);
        ASSERT_FALSE(second.Path().empty()) << second.Problem();
        name = second.Name();
    }
    // Attaching and detaching a loop device changes its size: the kernel says so.
    bool seen = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    platform::DeviceEvent event;
    // Polls in 200 ms steps for up to 5 s, ignoring events for other devices until one names the
    // second loop device.
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        if (monitor.Next(event, 200)) {
            seen = event.kernelName == name;
        }
    }
    EXPECT_TRUE(seen) << "no event for " << name;
}

} // namespace
