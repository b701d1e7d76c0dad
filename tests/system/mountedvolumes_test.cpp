// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and erasing a disk whose volumes are mounted, on a real loop device,
// through the program: a mounted volume is unmounted before anything is
// written; a volume in use (a file held open on it) cannot be unmounted, and
// then nothing is written at all.
//
// The volumes are ext4 and ext2: the kernel of the CI machines has no vfat
// module, and what matters here is the mount, not the file system.
#include "dravelonprogram.h"
#include "loopdevice.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kSectors = 16384; // 8 MiB
// Two partitions: sectors 2048 to 10239 (ext4) and 10240 to 16383 (ext2).
constexpr std::uint64_t kFirstStart = 2048;
constexpr std::uint64_t kFirstSectors = 8192;
constexpr std::uint64_t kSecondStart = 10240;
constexpr std::uint64_t kSecondSectors = 6144;

using Bytes = std::vector<std::uint8_t>;

bool IsMounted(const std::string& mountPoint) {
    return RunCommand("mountpoint -q '" + mountPoint + "'") == 0;
}

Bytes Slice(const Bytes& bytes, std::uint64_t firstSector, std::uint64_t sectors) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(firstSector * 512),
                 bytes.begin() + static_cast<std::ptrdiff_t>((firstSector + sectors) * 512));
}

class MountedVolumesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = LoopDevicesUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        for (const char* tool : {"mkfs.ext4", "mkfs.ext2", "mount", "mountpoint"}) {
            ASSERT_EQ(RunCommand(std::string("command -v ") + tool), 0) << tool << " is not installed";
        }
        // Images to write: a whole disk and one volume, with patterns that no
        // file system holds.
        DiskImage(kSectors).Pattern(0, kSectors).Save(m_dir.File("disk.img"));
        DiskImage volume(kFirstSectors);
        volume.Pattern(0, kFirstSectors);
        for (std::uint8_t& b : volume.Bytes()) {
            b ^= 0x5A;
        }
        volume.Save(m_dir.File("volume.img"));
        // The drive types differ (an image without partition table is an
        // "Unknown Disk"): no question, the write is what is tested.
        m_program.Settings({{"Confirmation/WarnDriveType", "0"}});
    }

    void TearDown() override {
        for (const std::string& point : {m_dir.File("m1"), m_dir.File("m2")}) {
            if (IsMounted(point)) {
                ::umount2(point.c_str(), MNT_DETACH);
            }
        }
        m_loop.reset();
    }

    // A new disk with both volumes made and mounted.
    void MakeDisk() {
        if (m_loop) {
            TearDown();
        }
        DiskImage disk(kSectors);
        disk.Entry(0, 0, 0x00, 0x83, kFirstStart, kFirstSectors)
            .Entry(0, 1, 0x00, 0x83, kSecondStart, kSecondSectors);
        disk.Save(m_dir.File("backing.disk"));
        m_loop = std::make_unique<LoopDevice>(m_dir.File("backing.disk"));
        ASSERT_FALSE(m_loop->Path().empty()) << m_loop->Problem();
        std::string output;
        // Everything written at once: no background initialisation may change
        // the disk while a test compares it.
        ASSERT_EQ(
            RunCommand("mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 " + m_loop->Partition(1),
                       &output),
            0)
            << output;
        ASSERT_EQ(RunCommand("mkfs.ext2 -q -F " + m_loop->Partition(2), &output), 0) << output;
        for (int i : {1, 2}) {
            const std::string point = m_dir.File("m" + std::to_string(i));
            std::filesystem::create_directories(point);
            ASSERT_EQ(RunCommand("mount " + m_loop->Partition(i) + " '" + point + "'", &output), 0) << output;
        }
        WriteWholeFile(m_dir.File("m1/kept"), std::string("a file on the first volume"));
        WriteWholeFile(m_dir.File("m2/kept"), std::string("a file on the second volume"));
        // On the disk now, so that the disk is stable while it is compared.
        for (const char* point : {"m1", "m2"}) {
            const int fd = ::open(m_dir.File(point).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::syncfs(fd), 0);
            ::close(fd);
        }
    }

    TempDir m_dir;
    DravelonProgram m_program{m_dir.File("config")};
    std::unique_ptr<LoopDevice> m_loop;
};

TEST_F(MountedVolumesTest, MountedVolumesAreUnmountedBeforeTheWrite) {
    struct Case {
        const char* operation;
        bool wholeDisk; // else the first volume
    };
    const Case cases[] = {{"/ftd", true}, {"/eds", true}, {"/ftd", false}, {"/eds", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + (c.wholeDisk ? " to the disk" : " to the first volume"));
        MakeDisk();
        const Bytes before = ReadWholeFile(m_dir.File("backing.disk"));
        const std::string target = c.wholeDisk ? m_loop->Path() : m_loop->Partition(1);
        const std::string image = m_dir.File(c.wholeDisk ? "disk.img" : "volume.img");
        const std::string arguments =
            std::string(c.operation) == "/ftd" ? "/ftd /i '" + image + "' /o " + target : "/eds /o " + target;
        std::string output;
        ASSERT_EQ(m_program.Run(arguments, output), 1) << output;

        // Each volume unmounted is named, with where it was mounted.
        EXPECT_NE(output.find("Unmounted " + m_loop->Partition(1) + " from " + m_dir.File("m1") +
                              " before writing."),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("Unmounted " + m_loop->Partition(2)) != std::string::npos, c.wholeDisk)
            << output;
        EXPECT_FALSE(IsMounted(m_dir.File("m1")));
        // A volume of the disk that was not written stays mounted.
        EXPECT_EQ(IsMounted(m_dir.File("m2")), !c.wholeDisk);
        const Bytes after = ReadWholeFile(m_dir.File("backing.disk"));
        ASSERT_EQ(after.size(), before.size());
        if (c.wholeDisk) {
            const Bytes expected =
                std::string(c.operation) == "/ftd" ? ReadWholeFile(image) : Bytes(kSectors * 512, 0);
            EXPECT_TRUE(after == expected);
        } else {
            const Bytes expected =
                std::string(c.operation) == "/ftd" ? ReadWholeFile(image) : Bytes(kFirstSectors * 512, 0);
            EXPECT_TRUE(Slice(after, kFirstStart, kFirstSectors) == expected);
            EXPECT_TRUE(Slice(after, 0, kFirstStart) == Slice(before, 0, kFirstStart));
            EXPECT_TRUE(Slice(after, kSecondStart, kSecondSectors) ==
                        Slice(before, kSecondStart, kSecondSectors));
        }
    }
}

TEST_F(MountedVolumesTest, VolumeInUseStopsTheWriteBeforeAnythingIsWritten) {
    struct Case {
        const char* operation;
        bool wholeDisk;
    };
    const Case cases[] = {{"/ftd", true}, {"/eds", true}, {"/ftd", false}, {"/eds", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + (c.wholeDisk ? " to the disk" : " to the first volume"));
        MakeDisk();
        // Only the volume in use is mounted: unmounting another would have the
        // kernel write to the disk on its own.
        ASSERT_EQ(::umount2(m_dir.File("m2").c_str(), 0), 0);
        const int held = ::open(m_dir.File("m1/kept").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        const Bytes before = ReadWholeFile(m_dir.File("backing.disk"));
        const std::string target = c.wholeDisk ? m_loop->Path() : m_loop->Partition(1);
        const std::string image = m_dir.File(c.wholeDisk ? "disk.img" : "volume.img");
        const std::string arguments =
            std::string(c.operation) == "/ftd" ? "/ftd /i '" + image + "' /o " + target : "/eds /o " + target;
        std::string output;
        EXPECT_EQ(m_program.Run(arguments, output), 0) << output;
        ::close(held);
        EXPECT_NE(output.find("Failed to dismount " + m_loop->Partition(1) + "."), std::string::npos)
            << output;
        EXPECT_TRUE(IsMounted(m_dir.File("m1")));
        EXPECT_TRUE(ReadWholeFile(m_dir.File("backing.disk")) == before) << "the disk was changed";
    }
}

// While another program holds a partition of the disk open (a desktop's probe,
// here the test itself) the system cannot take the new partition table: the
// disk is written all the same, and the write completes with a warning.
TEST_F(MountedVolumesTest, PartitionHeldOpenElsewhereDoesNotFailAFullWrite) {
    for (const char* operation : {"/ftd", "/eds"}) {
        SCOPED_TRACE(operation);
        MakeDisk();
        for (const char* point : {"m1", "m2"}) {
            ASSERT_EQ(::umount2(m_dir.File(point).c_str(), 0), 0);
        }
        const int held = ::open(m_loop->Partition(2).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        const std::string arguments = std::string(operation) == "/ftd"
                                          ? "/ftd /i '" + m_dir.File("disk.img") + "' /o " + m_loop->Path()
                                          : "/eds /o " + m_loop->Path();
        std::string output;
        EXPECT_EQ(m_program.Run(arguments, output), 1) << output;
        ::close(held);
        EXPECT_NE(output.find("The new partitions of " + m_loop->Path() + " cannot be shown yet"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("Failed to update partition information"), std::string::npos) << output;
        EXPECT_NE(output.find("Completed: 8.00 MB in "), std::string::npos) << output;
        const Bytes expected = std::string(operation) == "/ftd" ? ReadWholeFile(m_dir.File("disk.img"))
                                                                : Bytes(kSectors * 512, 0);
        EXPECT_TRUE(ReadWholeFile(m_dir.File("backing.disk")) == expected);
    }
}

} // namespace
