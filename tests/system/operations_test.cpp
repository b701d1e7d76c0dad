// SPDX-License-Identifier: GPL-3.0-or-later
// The imaging operations end to end on real loop devices, through the program
// itself: read a disk into every kind of image file, check, convert, change the
// description, write back, erase, and the command line's refusals and faults.
// Results are judged by reading the devices and files directly.
#include "core/drive/diskdrive.h"
#include "core/image/imagefile.h"
#include "core/ops/eraseoperation.h"
#include "core/ops/opsfixture.h"
#include "dravelonprogram.h"
#include "loopdevice.h"
#include "platform/filesystem.h"
#include "platform/linux/linuxdevicesystem.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::uint64_t kSectors = 8192; // 4 MiB
constexpr std::uint64_t kUsedEnd = 4096; // the partition ends before sector 4096
constexpr std::uint8_t kFill = 0xEE;     // what the second disk holds before a write

Bytes ReadDevice(const std::string& path, std::uint64_t bytes = kSectors * 512) {
    Bytes data(bytes);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t n = fd >= 0 ? ::pread(fd, data.data(), data.size(), 0) : -1;
    if (fd >= 0) {
        ::close(fd);
    }
    data.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return data;
}

void FillDevice(const std::string& path, std::uint8_t value) {
    Bytes data(kSectors * 512, value);
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
    EXPECT_EQ(::fsync(fd), 0);
    ::close(fd);
}

class OperationsSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = LoopDevicesUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        DiskImage source(kSectors);
        source.Pattern(0, kSectors);
        std::fill(source.Sector(0), source.Sector(1), 0);
        source.Entry(0, 0, 0x80, 0x0C, 2048, kUsedEnd - 2048);
        source.Save(m_dir.File("a.disk"));
        DiskImage(kSectors).Save(m_dir.File("b.disk"));
        m_a = std::make_unique<LoopDevice>(m_dir.File("a.disk"));
        m_b = std::make_unique<LoopDevice>(m_dir.File("b.disk"));
        if (m_a->Path().empty() || m_b->Path().empty()) {
            GTEST_SKIP() << "cannot attach loop devices: " << m_a->Problem() << m_b->Problem();
        }
        FillDevice(m_b->Path(), kFill);
        m_disk = ReadDevice(m_a->Path());
        ASSERT_EQ(m_disk.size(), kSectors * 512);
        Settings({});
    }

    // The settings file the program reads, with these values set and no sounds.
    void Settings(const std::map<std::string, std::string>& values) { m_program.Settings(values); }

    // Runs the program without a terminal; its exit code, and its output in m_output.
    int Run(const std::string& arguments) { return m_program.Run(arguments, m_output); }
    bool Said(const std::string& text) const { return m_output.find(text) != std::string::npos; }

    std::string File(const std::string& name) const { return "'" + m_dir.File(name) + "'"; }

    TempDir m_dir;
    DravelonProgram m_program{m_dir.File("config")};
    std::unique_ptr<LoopDevice> m_a, m_b;
    Bytes m_disk;
    std::string m_output;
};

TEST_F(OperationsSystemTest, EveryKindReadCheckedConvertedAndWrittenBack) {
    struct Kind {
        const char* file;
        const char* method;
    };
    const Kind kinds[] = {{"d.img", "1"}, {"d.ifu", "1"}, {"rle.ifc", "1"}, {"bz.ifc", "0"}};
    for (const Kind& kind : kinds) {
        Settings({{"Compression/CompressionMethod", kind.method}});
        ASSERT_EQ(Run("/dtf /i " + m_a->Path() + " /o " + File(kind.file) + " /d 'from the loop'"), 1)
            << m_output;
        if (std::string(kind.file) == "d.img") {
            EXPECT_EQ(ReadWholeFile(m_dir.File(kind.file)), m_disk);
            continue;
        }
        EXPECT_EQ(Run("/cfi /i " + File(kind.file)), 1) << m_output;
        EXPECT_TRUE(Said("File content has been verified and is OK.")) << m_output;
        EXPECT_EQ(ImageData(m_dir.File(kind.file)), m_disk) << kind.file;
    }
    CImageFile bz;
    ASSERT_TRUE(ReadFacts(m_dir.File("bz.ifc"), bz));
    EXPECT_EQ(bz.FileInfo().CompressionAlgorithm, "bzip2");
    EXPECT_EQ(bz.FileInfo().Description, "from the loop");

    // Every container kind into every other kind, and into a raw dump.
    for (const Kind& from : kinds) {
        if (std::string(from.file) == "d.img") {
            EXPECT_EQ(Run("/ftf /i " + File(from.file) + " /o " + File("x.ifc")), 0);
            EXPECT_TRUE(Said("Only files of type .IFU, .IFC and .EXE are supported.")) << m_output;
            continue;
        }
        for (const Kind& to : kinds) {
            if (&to == &from) {
                continue;
            }
            Settings({{"Compression/CompressionMethod", to.method}});
            const std::string target = std::string("from-") + from.file + "-" + to.file;
            ASSERT_EQ(Run("/ftf /i " + File(from.file) + " /o " + File(target)), 1) << m_output;
            if (std::string(to.file) == "d.img") {
                EXPECT_EQ(ReadWholeFile(m_dir.File(target)), m_disk) << target;
            } else {
                EXPECT_EQ(ImageData(m_dir.File(target)), m_disk) << target;
                EXPECT_EQ(Run("/cfi /i " + File(target)), 1) << m_output;
            }
        }
    }

    // Back onto the second disk, each kind, byte for byte.
    for (const Kind& kind : kinds) {
        FillDevice(m_b->Path(), kFill);
        ASSERT_EQ(Run("/ftd /i " + File(kind.file) + " /o " + m_b->Path()), 1) << m_output;
        EXPECT_EQ(ReadDevice(m_b->Path()), m_disk) << kind.file;
    }

    // The program carries the stub: self-extracting files are made from the
    // disk and from an image file, and hold the disk's data after the stub.
    for (const std::string& command : {"/dtf /i " + m_a->Path() + " /o " + File("self.exe"),
                                       "/ftf /i " + File("d.ifu") + " /o " + File("converted.exe")}) {
        ASSERT_EQ(Run(command), 1) << command << "\n" << m_output;
    }
    for (const char* file : {"self.exe", "converted.exe"}) {
        CImageFile image;
        ASSERT_TRUE(ReadFacts(m_dir.File(file), image)) << file;
        EXPECT_EQ(image.Kind(), kImageSelfExtracting) << file;
        EXPECT_GT(image.Trailer().Stub.end, 0u) << file;
        EXPECT_EQ(ImageData(m_dir.File(file)), m_disk) << file;
    }
}

TEST_F(OperationsSystemTest, UnusedSpaceRules) {
    // Reading the used sectors only: the image records exactly those.
    Settings({{"Disk Access/IgnoreUnusedSpaceReadDisk", "1"}});
    ASSERT_EQ(Run("/dtf /i " + m_a->Path() + " /o " + File("used.ifc")), 1) << m_output;
    CImageFile used;
    ASSERT_TRUE(ReadFacts(m_dir.File("used.ifc"), used));
    EXPECT_EQ(used.Info().SECTORSTOTAL, kUsedEnd);
    EXPECT_EQ(ImageData(m_dir.File("used.ifc")), Part(m_disk, 0, kUsedEnd * 512));
    // It is written as it is, whatever the write setting.
    ASSERT_EQ(Run("/ftd /i " + File("used.ifc") + " /o " + m_b->Path()), 1) << m_output;
    Bytes written = ReadDevice(m_b->Path());
    EXPECT_EQ(Part(written, 0, kUsedEnd * 512), Part(m_disk, 0, kUsedEnd * 512));
    EXPECT_EQ(Part(written, kUsedEnd * 512, written.size()), Bytes((kSectors - kUsedEnd) * 512, kFill));

    // A whole-disk image written with unused space ignored: the used sectors only.
    Settings({{"Disk Access/IgnoreUnusedSpaceWriteDisk", "1"}});
    ASSERT_EQ(Run("/dtf /i " + m_a->Path() + " /o " + File("whole.ifu")), 1) << m_output;
    CImageFile whole;
    ASSERT_TRUE(ReadFacts(m_dir.File("whole.ifu"), whole));
    EXPECT_EQ(whole.Info().SECTORSTOTAL, kSectors);
    FillDevice(m_b->Path(), kFill);
    ASSERT_EQ(Run("/ftd /i " + File("whole.ifu") + " /o " + m_b->Path()), 1) << m_output;
    written = ReadDevice(m_b->Path());
    EXPECT_EQ(Part(written, 0, kUsedEnd * 512), Part(m_disk, 0, kUsedEnd * 512));
    EXPECT_EQ(written[kUsedEnd * 512], kFill);
}

// An image of the used part of a GPT disk holds no backup table (it sits at
// the disk's end); written to a disk, it gets one at that disk's end, which the
// partitioning tool then finds right. The same for a whole image written to a
// larger disk.
TEST_F(OperationsSystemTest, GptDiskGetsItsBackupTable) {
    for (const char* tool : {"sgdisk", "losetup"}) {
        ASSERT_EQ(RunCommand(std::string("command -v ") + tool), 0) << tool << " is not installed";
    }
    std::string output;
    ASSERT_EQ(RunCommand("sgdisk -Z " + m_a->Path() + " && sgdisk -n 1:2048:" + std::to_string(kUsedEnd - 1) +
                             " " + m_a->Path(),
                         &output),
              0)
        << output;
    Settings({{"Disk Access/IgnoreUnusedSpaceReadDisk", "1"}});
    ASSERT_EQ(Run("/dtf /i " + m_a->Path() + " /o " + File("gpt.ifc")), 1) << m_output;
    CImageFile image;
    ASSERT_TRUE(ReadFacts(m_dir.File("gpt.ifc"), image));
    EXPECT_EQ(image.Info().SECTORSTOTAL, kUsedEnd);

    ASSERT_EQ(Run("/ftd /i " + File("gpt.ifc") + " /o " + m_b->Path()), 1) << m_output;
    EXPECT_TRUE(Said("The backup GPT partition table of " + m_b->Path() + " has been written at the end"))
        << m_output;
    ASSERT_EQ(RunCommand("sgdisk -v " + m_b->Path(), &output), 0) << output;
    EXPECT_NE(output.find("No problems found"), std::string::npos) << output;
    // The disks are of one size: the used part is as read, and the backup is
    // what the partitioning tool wrote at the first disk's end.
    const Bytes source = ReadDevice(m_a->Path());
    const Bytes written = ReadDevice(m_b->Path());
    EXPECT_EQ(Part(written, 0, kUsedEnd * 512), Part(source, 0, kUsedEnd * 512));
    EXPECT_EQ(Part(written, (kSectors - 33) * 512, kSectors * 512),
              Part(source, (kSectors - 33) * 512, kSectors * 512));

    // Written again where it already is right, nothing more is said.
    ASSERT_EQ(Run("/ftd /i " + File("gpt.ifc") + " /o " + m_b->Path()), 1) << m_output;
    EXPECT_FALSE(Said("backup GPT")) << m_output;
}

// A disk formatted whole, without partitions, is used from its start to its
// end: reading only the used sectors reads all of them.
TEST_F(OperationsSystemTest, FileSystemWithoutPartitionsIsWhollyUsed) {
    ASSERT_EQ(RunCommand("command -v mkfs.fat"), 0) << "mkfs.fat is not installed";
    std::string output;
    ASSERT_EQ(RunCommand("mkfs.fat -I " + m_a->Path(), &output), 0) << output;
    Settings({{"Disk Access/IgnoreUnusedSpaceReadDisk", "1"}});
    ASSERT_EQ(Run("/dtf /i " + m_a->Path() + " /o " + File("fat.ifc")), 1) << m_output;
    CImageFile image;
    ASSERT_TRUE(ReadFacts(m_dir.File("fat.ifc"), image));
    EXPECT_EQ(image.Info().SECTORSTOTAL, kSectors);
    EXPECT_EQ(ImageData(m_dir.File("fat.ifc")), ReadDevice(m_a->Path()));
}

TEST_F(OperationsSystemTest, DescriptionAndCorruption) {
    ASSERT_EQ(Run("/dtf /i " + m_a->Path() + " /o " + File("k.ifu") + " /d before"), 1) << m_output;
    CImageFile before;
    ASSERT_TRUE(ReadFacts(m_dir.File("k.ifu"), before));
    const Bytes old = ReadWholeFile(m_dir.File("k.ifu"));
    ASSERT_EQ(Run("/cfd /i " + File("k.ifu") + " /d 'a new and longer description'"), 1) << m_output;
    CImageFile after;
    ASSERT_TRUE(ReadFacts(m_dir.File("k.ifu"), after));
    EXPECT_EQ(after.FileInfo().Description, "a new and longer description");
    EXPECT_EQ(Part(ReadWholeFile(m_dir.File("k.ifu")), 0, before.Trailer().Data.end),
              Part(old, 0, before.Trailer().Data.end));
    EXPECT_EQ(Run("/cfi /i " + File("k.ifu")), 1);
    EXPECT_TRUE(Said("File content has been verified and is OK."));

    Bytes file = ReadWholeFile(m_dir.File("k.ifu"));
    file[before.Trailer().Data.start + 3000 * 512 + 5] ^= 0x10;
    WriteWholeFile(m_dir.File("k.ifu"), file);
    EXPECT_EQ(Run("/cfi /i " + File("k.ifu")), 1);
    EXPECT_TRUE(Said("File content is corrupt.")) << m_output;

    WriteWholeFile(m_dir.File("noise.ifc"), Bytes(20000, 0x5A));
    EXPECT_EQ(Run("/cfi /i " + File("noise.ifc")), 0);
    EXPECT_TRUE(Said("does not contain a valid image file signature")) << m_output;
}

TEST_F(OperationsSystemTest, EraseOnePassAndSecure) {
    ASSERT_EQ(Run("/eds /o " + m_b->Path()), 1) << m_output;
    EXPECT_EQ(ReadDevice(m_b->Path()), Bytes(kSectors * 512, 0));

    // The secure erase through the operation itself (the command line offers
    // only one pass): after the second pass every byte is 0xFF, after the
    // fourth every byte is 0.
    platform::LinuxDeviceSystem system;
    for (bool stopAfterSecond : {true, false}) {
        CDiskDrive drive(system);
        ASSERT_EQ(drive.InitPhysical(m_b->Path()), 0) << drive.Error().Text;
        ASSERT_EQ(drive.Refresh(), 0) << drive.Error().Text;
        TestContext context;
        const std::uint64_t blocks = (kSectors * 512 + drive.Info().BUFFERSIZE - 1) / drive.Info().BUFFERSIZE;
        context.onPost = [&, done = std::uint64_t{0}](ProgressEvent event, std::uint32_t phase) mutable {
            if (stopAfterSecond && event == ProgressEvent::BlockDone && phase == 1 && ++done == blocks) {
                context.cancel = true;
            }
        };
        EraseOperation erase(drive, true);
        ASSERT_EQ(erase.Run(context), 0);
        EXPECT_EQ(ReadDevice(m_b->Path()), Bytes(kSectors * 512, stopAfterSecond ? 0xFF : 0x00));
    }
}

// The cases of the command line, through the program: the exit code says
// whether the operation completed.
TEST_F(OperationsSystemTest, CommandLineCases) {
    ASSERT_EQ(Run("/dtf /i " + m_a->Path() + " /o " + File("x.ifc")), 1) << m_output;
    // Switches in any case.
    EXPECT_EQ(Run("/FTD /I " + File("x.ifc") + " /O " + m_b->Path()), 1) << m_output;
    EXPECT_EQ(ReadDevice(m_b->Path()), m_disk);
    // A missing parameter, an unknown switch: the help, and 0.
    EXPECT_EQ(Run("/ftd /o PhysicalDrive1"), 0);
    EXPECT_TRUE(Said("/ftd /i <infile> /o <outdrive>"));
    EXPECT_EQ(Run("/xyz"), 0);
    EXPECT_TRUE(Said("/eds /o <outdrive>"));
    // Drives that are none, folders that do not exist.
    EXPECT_EQ(Run("/dtf /i /dev/dravelon-none /o " + File("none.ifu")), 0);
    EXPECT_TRUE(Said("The disk drive /dev/dravelon-none was not found on the system.")) << m_output;
    EXPECT_EQ(Run("/dtf /i " + m_a->Path() + " /o " + File("missing/none.ifu")), 0);
    EXPECT_TRUE(Said("Failed to open " + m_dir.File("missing/none.ifu") + ".")) << m_output;
    EXPECT_FALSE(platform::PathExists(m_dir.File("none.ifu")));
    // A device is no image file: it is never written as one.
    EXPECT_EQ(Run("/dtf /i " + m_a->Path() + " /o " + m_b->Path()), 0);
    EXPECT_TRUE(Said(m_b->Path() + " is not a file.")) << m_output;
    EXPECT_EQ(ReadDevice(m_b->Path()), m_disk);
}

// A destination on a file system too small for the image.
TEST_F(OperationsSystemTest, FullDestination) {
    const std::string small = m_dir.File("small");
    ASSERT_EQ(
        RunCommand("mkdir -p '" + small + "' && mount -t tmpfs -o size=1m dravelon-test '" + small + "'"), 0);
    // Without a terminal the free-space question is answered No: nothing is made.
    EXPECT_EQ(Run("/dtf /i " + m_a->Path() + " /o '" + small + "/x.img'"), 0);
    EXPECT_TRUE(Said("does not have enough free space")) << m_output;
    EXPECT_FALSE(platform::PathExists(small + "/x.img"));
    // Answered Yes on a terminal: the write fails, and the partial file goes.
    if (RunCommand("command -v script") == 0) {
        const std::string command = "printf 'y\\n' | XDG_CONFIG_HOME='" + m_dir.File("config") +
                                    "' script -qec \"" + DRAVELON_PROGRAM + " /dtf /i " + m_a->Path() +
                                    " /o '" + small + "/x.img'\" /dev/null";
        std::string output;
        RunCommand(command, &output);
        EXPECT_NE(output.find("Failed to write to " + small + "/x.img."), std::string::npos) << output;
        EXPECT_NE(output.find("No space left on device"), std::string::npos) << output;
        EXPECT_FALSE(platform::PathExists(small + "/x.img"));
    }
    EXPECT_EQ(RunCommand("umount '" + small + "'"), 0);
}

} // namespace
