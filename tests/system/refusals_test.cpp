// SPDX-License-Identifier: GPL-3.0-or-later
// What the program refuses before it writes anything, and what it lets
// through, on real loop devices: a drive without sectors, a drive or image
// without used sectors, an output the user may not write, the system disk,
// and a compressed image whose algorithm name is unknown (read as bzip2).
// Each case says what must be left behind, checked directly on the files and
// devices.
#include "dravelonprogram.h"
#include "handbuiltimage.h"
#include "loopdevice.h"
#include "platform/filesystem.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kSectors = 2048; // 1 MiB
constexpr const char* kNoUsedSectors =
    " has no used sectors.\nCheck the settings on how to work with unused partition space.";

using Bytes = std::vector<std::uint8_t>;

// Writes `bytes` over the start of a device, past its cache, as a disk would
// get them.
void PutOnDevice(const std::string& device, const Bytes& bytes) {
    const int fd = ::open(device.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << device;
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(::fsync(fd), 0);
    ::close(fd);
}

class RefusalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = LoopDevicesUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        for (const char* tool : {"setpriv", "unshare", "mkfs.ext2", "mount"}) {
            ASSERT_EQ(RunCommand(std::string("command -v ") + tool), 0) << tool << " is not installed";
        }
        // The unprivileged user must reach the files of the test.
        ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
        m_program.Settings();

        // A drive without any sector.
        WriteWholeFile(m_dir.File("empty.disk"), Bytes());
        // A disk with a partition table that lists no partition: no used sectors.
        DiskImage blank(kSectors);
        blank.Pattern(1, kSectors - 1).Signature(0);
        m_blankBytes = blank.Bytes();
        blank.Save(m_dir.File("blank.disk"));
        // A disk whose file system will be mounted at / for the program: its
        // system disk.
        WriteWholeFile(m_dir.File("system.disk"), Bytes(kSectors * 512, 0));
        for (const char* name : {"empty", "blank", "system"}) {
            m_loops[name] = std::make_unique<LoopDevice>(m_dir.File(std::string(name) + ".disk"));
            ASSERT_FALSE(m_loops[name]->Path().empty()) << m_loops[name]->Problem();
        }
        std::string output;
        ASSERT_EQ(RunCommand("mkfs.ext2 -q -F " + Device("system"), &output), 0) << output;
        m_systemBytes = ReadWholeFile(m_dir.File("system.disk"));

        // Image files: one made by hand, and the same with an unknown name for
        // its compression, once with bzip2 data (read as bzip2: good) and once
        // with run-length data (read as bzip2: not good).
        m_image.sectors = DiskImage(kSectors).Pattern(0, kSectors).Bytes();
        m_image.sectorsUsed = kSectors;
        std::string problem;
        ASSERT_TRUE(m_image.Write(m_dir.File("image.ifu"), problem)) << problem;
        struct Named {
            const char* file;
            HandBuiltImage::Data data;
            const char* algorithm;
        };
        for (const Named& n : {Named{"zstd-bzip2.ifc", HandBuiltImage::Data::Bzip2, "zstd"},
                               Named{"zstd-rle.ifc", HandBuiltImage::Data::Rle, "zstd"},
                               Named{"lower-rle.ifc", HandBuiltImage::Data::Rle, "rle"}}) {
            HandBuiltImage named = m_image;
            named.data = n.data;
            named.algorithm = n.algorithm;
            ASSERT_TRUE(named.Write(m_dir.File(n.file), problem)) << problem;
        }
        // An image that records no used sectors: of the blank disk.
        ASSERT_EQ(
            m_program.Run("/dtf /i " + Device("blank") + " /o '" + m_dir.File("unused.ifu") + "'", output), 1)
            << output;

        // Outputs the unprivileged user may not write: a read-only file and a
        // read-only folder, both root's.
        WriteWholeFile(m_dir.File("readonly.ifc"), std::string("keep me"));
        ASSERT_EQ(::chmod(m_dir.File("readonly.ifc").c_str(), 0444), 0);
        ASSERT_EQ(::mkdir(m_dir.File("readonly").c_str(), 0555), 0);
    }

    std::string Device(const std::string& name) { return m_loops[name]->Path(); }
    std::string File(const std::string& name) const { return "'" + m_dir.File(name) + "'"; }

    TempDir m_dir;
    DravelonProgram m_program{m_dir.File("config")};
    std::map<std::string, std::unique_ptr<LoopDevice>> m_loops;
    Bytes m_blankBytes;
    Bytes m_systemBytes;
    HandBuiltImage m_image;
};

TEST_F(RefusalsTest, RefusedBeforeAnythingIsWrittenOrLetThrough) {
    // How the program is started: as root; as the user nobody; or in a mount
    // namespace of its own in which the system disk's file system is mounted
    // over / (read-only). The program still runs from the real root there, but
    // takes the disk mounted at / for the disk of the running system.
    enum class Start { Root, Unprivileged, WithSystemDisk };
    enum class Leaves { Nothing, NoFile, SameFile, SameDevice, DeviceHoldsImage, ErasedDevice };
    struct Case {
        std::string what;
        std::map<std::string, std::string> settings;
        Start start;
        std::string arguments;
        int exit;
        std::string text;
        Leaves leaves;
        std::string path; // the file or device looked at afterwards
    };
    const std::string empty = Device("empty");
    const std::string blank = Device("blank");
    const std::string system = Device("system");
    const std::string protectedText = "For security reasons " + system +
                                      " is not allowed in any write operations.\n"
                                      "Check the settings on how to change this.";
    const Case cases[] = {
        {"no sectors, read",
         {},
         Start::Root,
         "/dtf /i " + empty + " /o " + File("new.ifc"),
         0,
         empty + " does not contain any sectors.",
         Leaves::NoFile,
         m_dir.File("new.ifc")},
        {"no sectors, erase",
         {},
         Start::Root,
         "/eds /o " + empty,
         0,
         empty + " does not contain any sectors.",
         Leaves::Nothing,
         ""},
        {"no used sectors, read",
         {{"Disk Access/IgnoreUnusedSpaceReadDisk", "1"}},
         Start::Root,
         "/dtf /i " + blank + " /o " + File("new.ifc"),
         0,
         blank + kNoUsedSectors,
         Leaves::NoFile,
         m_dir.File("new.ifc")},
        {"no used sectors, write",
         {{"Disk Access/IgnoreUnusedSpaceWriteDisk", "1"}},
         Start::Root,
         "/ftd /i " + File("unused.ifu") + " /o " + blank,
         0,
         m_dir.File("unused.ifu") + kNoUsedSectors,
         Leaves::SameDevice,
         blank},
        {"read-only file, unprivileged user",
         {},
         Start::Unprivileged,
         "/ftf /i " + File("image.ifu") + " /o " + File("readonly.ifc"),
         0,
         m_dir.File("readonly.ifc") + " is read only.",
         Leaves::SameFile,
         m_dir.File("readonly.ifc")},
        {"read-only folder, unprivileged user",
         {},
         Start::Unprivileged,
         "/ftf /i " + File("image.ifu") + " /o " + File("readonly/new.ifc"),
         0,
         "Failed to open " + m_dir.File("readonly/new.ifc") + ".",
         Leaves::NoFile,
         m_dir.File("readonly/new.ifc")},
        {"disk the user may not open, read",
         {},
         Start::Unprivileged,
         "/dtf /i " + blank + " /o " + File("new.ifc"),
         0,
         "You have no permission to open " + blank + ".",
         Leaves::NoFile,
         m_dir.File("new.ifc")},
        {"disk the user may not open, erase",
         {},
         Start::Unprivileged,
         "/eds /o " + blank,
         0,
         "You have no permission to open " + blank + ".",
         Leaves::SameDevice,
         blank},
        {"system disk, write",
         {},
         Start::WithSystemDisk,
         "/ftd /i " + File("image.ifu") + " /o " + system,
         0,
         protectedText,
         Leaves::SameDevice,
         system},
        {"system disk, erase",
         {},
         Start::WithSystemDisk,
         "/eds /o " + system,
         0,
         protectedText,
         Leaves::SameDevice,
         system},
        {"system disk, erase with ProtectCDrive off",
         {{"Disk Access/ProtectCDrive", "0"}},
         Start::WithSystemDisk,
         "/eds /o " + system,
         1,
         "",
         Leaves::ErasedDevice,
         system},
        {"unknown algorithm name, bzip2 data: checked",
         {},
         Start::Root,
         "/cfi /i " + File("zstd-bzip2.ifc"),
         1,
         "File content has been verified and is OK.",
         Leaves::Nothing,
         ""},
        {"unknown algorithm name, bzip2 data: written",
         {},
         Start::Root,
         "/ftd /i " + File("zstd-bzip2.ifc") + " /o " + blank,
         1,
         "",
         Leaves::DeviceHoldsImage,
         blank},
        {"unknown algorithm name, run-length data",
         {},
         Start::Root,
         "/cfi /i " + File("zstd-rle.ifc"),
         0,
         "Failed to decompress data from " + m_dir.File("zstd-rle.ifc") + ".",
         Leaves::Nothing,
         ""},
        {"algorithm name rle in lower case",
         {},
         Start::Root,
         "/cfi /i " + File("lower-rle.ifc"),
         0,
         "Failed to decompress data from " + m_dir.File("lower-rle.ifc") + ".",
         Leaves::Nothing,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutOnDevice(blank, m_blankBytes);
        PutOnDevice(system, m_systemBytes);
        const Bytes before = c.leaves == Leaves::SameFile ? ReadWholeFile(c.path) : Bytes();
        if (c.leaves == Leaves::NoFile) {
            std::remove(c.path.c_str()); // whatever an earlier case left
        }
        m_program.Settings(c.settings);
        std::string wrapper;
        if (c.start == Start::Unprivileged) {
            wrapper = "setpriv --reuid=nobody --regid=nogroup --clear-groups";
        } else if (c.start == Start::WithSystemDisk) {
            wrapper = "unshare --mount --propagation private sh -c 'mount -o ro " + system +
                      " / && exec \"$0\" \"$@\"'";
        }
        std::string output;
        EXPECT_EQ(m_program.Run(c.arguments, output, wrapper), c.exit) << output;
        EXPECT_NE(output.find(c.text), std::string::npos) << output;
        switch (c.leaves) {
        case Leaves::Nothing:
            break;
        case Leaves::NoFile:
            EXPECT_FALSE(platform::PathExists(c.path));
            break;
        case Leaves::SameFile:
            EXPECT_EQ(ReadWholeFile(c.path), before);
            break;
        case Leaves::SameDevice:
            EXPECT_TRUE(ReadWholeFile(m_dir.File(c.path == blank ? "blank.disk" : "system.disk")) ==
                        (c.path == blank ? m_blankBytes : m_systemBytes));
            break;
        case Leaves::DeviceHoldsImage:
            EXPECT_TRUE(ReadWholeFile(m_dir.File("blank.disk")) == m_image.sectors);
            break;
        case Leaves::ErasedDevice:
            EXPECT_TRUE(ReadWholeFile(m_dir.File("system.disk")) == Bytes(kSectors * 512, 0));
            break;
        }
    }
}

// A disk the system holds read-only (a write-protected medium; here a loop
// device attached read-only) is named as write protected when a write is
// refused, not as missing.
// Fails today: read-only devices are left out of the drive lists, and the
// program says "The disk drive ... was not found on the system."
TEST_F(RefusalsTest, ReadOnlyDiskIsReportedWriteProtected) {
    std::string device;
    ASSERT_EQ(RunCommand("losetup -f --show -r '" + m_dir.File("blank.disk") + "'", &device), 0) << device;
    device = device.substr(device.find("/dev/"));
    device = device.substr(0, device.find('\n'));
    struct Detach {
        std::string path;
        ~Detach() { RunCommand("losetup -d '" + path + "'"); }
    } detach{device};
    for (const std::string& arguments :
         {"/ftd /i " + File("image.ifu") + " /o " + device, "/eds /o " + device}) {
        SCOPED_TRACE(arguments);
        std::string output;
        EXPECT_EQ(m_program.Run(arguments, output), 0) << output;
        EXPECT_NE(output.find("The disk drive " + device + " is write protected."), std::string::npos)
            << output;
        EXPECT_TRUE(ReadWholeFile(m_dir.File("blank.disk")) == m_blankBytes);
    }
}

} // namespace
