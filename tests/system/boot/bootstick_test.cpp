// SPDX-License-Identifier: GPL-3.0-or-later
// USB sticks made bootable by "dravelon --boot-disk" on real loop devices,
// judged by the standard tools (fsck.fat, mtools, sfdisk) and by booting
// them in qemu into stand-in system files that report what their loader
// handed over.

#include "../loopdevice.h"
#include "childprocess.h"
#include "qemumachine.h"
#include "standin.h"
#include "support/tempdir.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Booting cases here use whole-stick images of up to 80 MiB.
constexpr auto kBootTimeout = 60s;
constexpr std::uint32_t kTrack = 32; // every stick here is a multiple of 512 sectors: 32 sectors, 16 heads
// MTOOLS_SKIP_CHECK=1 makes mtools skip its consistency checks of the volume.
const std::vector<std::string> kMtoolsEnvironment = {"MTOOLS_SKIP_CHECK=1"};

enum class System { Nt, MsDos, Ibm };

// A missing asset yields an empty vector, which SetUp's size checks catch.
Bytes Asset(const std::string& name) {
    std::ifstream in(std::string(BOOT_TEST_ASSETS) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Deterministic pseudo-random bytes: one multiply scrambles the seed, then each byte takes one
// linear congruential step and keeps bits 16 to 23 of the state. uint32 arithmetic wraps, so equal
// size and seed always give equal bytes, which the refusal test's comparison relies on.
Bytes Noise(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

// A single pread at the offset. A failed open or read gives an empty vector and a short read a
// shorter one, so callers check the size where it matters.
Bytes ReadDevice(const std::string& path, std::uint64_t offset, std::size_t size) {
    Bytes bytes(size);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? ::pread(fd, bytes.data(), size, static_cast<off_t>(offset)) : -1;
    if (fd >= 0) {
        ::close(fd);
    }
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

// The little-endian 32-bit value at byte `at`; the top byte is widened before the shift by 24 so
// it never reaches an int's sign bit. Bytes 20 00 00 00 give 32.
std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// One stick: its image size in MiB, extra program arguments, and what the partition entry and fsck
// must show.
struct StickCase {
    const char* name;
    System system;
    std::uint64_t stickMiB;
    std::vector<std::string> extraArguments; // --size, --fat
    unsigned fatBits;
    std::uint8_t partitionType; // after the LBA change
    std::uint64_t partitionSectors;
    bool boot = true; // boot it in qemu
};

// N MiB in use is N * 2048 sectors, written as (4N) * 512, less the first 32-sector track. A 12
// MiB stick gives 24576 - 32 = 24544, and "--size 8" gives 16384 - 32 = 16352.
const StickCase kSticks[] = {
    {"Fat12Nt", System::Nt, 12, {}, 12, 0x0E, 48 * 512 - kTrack},
    {"Fat12MsDos", System::MsDos, 12, {}, 12, 0x0E, 48 * 512 - kTrack},
    {"Fat12Ibm", System::Ibm, 12, {"--size", "8"}, 12, 0x0E, 32 * 512 - kTrack},
    {"Fat16Nt", System::Nt, 64, {"--size", "40"}, 16, 0x0E, 160 * 512 - kTrack},
    {"Fat16MsDos", System::MsDos, 64, {}, 16, 0x0E, 256 * 512 - kTrack},
    {"Fat16Ibm", System::Ibm, 64, {"--fat", "16"}, 16, 0x0E, 256 * 512 - kTrack},
    {"Fat32MsDos", System::MsDos, 80, {"--fat", "32"}, 32, 0x0C, 320 * 512 - kTrack},
    // FAT16 on the largest partition it takes: the file system ends after cluster 65525.
    {"Fat16At2GB",
     System::MsDos,
     2100,
     {"--size", "2048", "--fat", "16"},
     16,
     0x0E,
     8192 * 512 - kTrack,
     false},
    {"Fat32At1GB", System::MsDos, 1024, {"--fat", "32"}, 32, 0x0C, 4096 * 512 - kTrack, false},
};

// Loop devices and the file system tools are required up front; qemu is looked for only before the
// boot, so the other checks still run without it.
class BootStick : public testing::TestWithParam<StickCase> {
protected:
    void SetUp() override {
        if (std::string why = LoopDevicesUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        for (const char* tool : {"fsck.fat", "mdir", "mcopy", "mattrib", "sfdisk"}) {
            if (FindProgram(tool).empty()) {
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
            }
        }
        m_ioSysCode = Asset("standin_iosys.bin");
        m_fileCode = Asset("standin_file.bin");
        ASSERT_EQ(m_ioSysCode.size(), 512u);
        ASSERT_EQ(m_fileCode.size(), 512u);
    }

    // The system files of `system`, with the stand-in as the file its loader starts.
    std::vector<std::pair<std::string, Bytes>> SystemFiles(System system) const {
        switch (system) {
        case System::Nt:
            return {{"NTLDR", StandInFile(m_fileCode, 0, 400)},
                    {"NTDETECT.COM", Noise(47564, 1)},
                    {"BOOT.INI", Text("[boot loader]\r\ntimeout=30\r\n")}};
        case System::MsDos:
            return {{"IO.SYS", StandInFile(m_ioSysCode, 1, 8)},
                    {"MSDOS.SYS", Text("[Paths]\r\nWinDir=C:\\WINDOWS\r\n")},
                    {"COMMAND.COM", Noise(93890, 2)}};
        // The Ibm case breaks out to the list after the switch, which also answers any value
        // outside the enum.
        case System::Ibm:
            break;
        }
        return {{"IBMBIO.COM", StandInFile(m_fileCode, 0, 6)},
                {"IBMDOS.COM", PatternSector(77)},
                {"COMMAND.COM", Noise(47987, 3)}};
    }

    // Runs the program through the shell with XDG_CONFIG_HOME inside the test directory and each
    // argument single-quoted. Standard input comes from /dev/null, so no prompt can wait; the
    // result is RunCommand's status.
    int RunProgram(const std::vector<std::string>& arguments, std::string& output) {
        std::string command = "XDG_CONFIG_HOME='" + m_dir.File("config") + "' " + DRAVELON_PROGRAM;
        for (const std::string& argument : arguments) {
            command += " '" + argument + "'";
        }
        return RunCommand(command + " </dev/null", &output);
    }

    // "-i target" comes before the tool's own arguments, and every call gets kMtoolsEnvironment.
    ToolResult Mtools(const std::string& tool, const std::vector<std::string>& arguments,
                      const std::string& target) {
        std::vector<std::string> argv = {FindProgram(tool), "-i", target};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunTool(argv, kMtoolsEnvironment);
    }

    TempDir m_dir;
    Bytes m_ioSysCode;
    Bytes m_fileCode;
};

TEST_P(BootStick, StandardToolsFindItCleanAndQemuBootsIt) {
    const StickCase& c = GetParam();
    const std::string image = m_dir.File("stick.img");
    {
        // What the stick held before: noise at its start, where the new boot
        // region, FATs and root directory go.
        std::ofstream out(image, std::ios::binary | std::ios::trunc);
        // Only the first 4 MiB are written. resize_file then extends the image with zeros up to
        // the stick's size, for example 2100 MiB for Fat16At2GB.
        const Bytes noise = Noise(4 << 20, 9);
        out.write(reinterpret_cast<const char*>(noise.data()), static_cast<std::streamsize>(noise.size()));
    }
    std::filesystem::resize_file(image, c.stickMiB << 20);
    const std::string folder = m_dir.File("files");
    std::filesystem::create_directory(folder);
    const auto files = SystemFiles(c.system);
    for (const auto& [name, content] : files) {
        WriteWholeFile(folder + "/" + name, content);
    }

    LoopDevice loop(image);
    ASSERT_FALSE(loop.Path().empty()) << loop.Problem();
    std::vector<std::string> arguments = {"--boot-disk", loop.Path(), "--files",
                                          folder,        "--any-bus", "--yes"};
    arguments.insert(arguments.end(), c.extraArguments.begin(), c.extraArguments.end());
    std::string output;
    // A created boot disk must end with status 1 and the success message naming the system's boot
    // files; the refusal test expects status 0.
    ASSERT_EQ(RunProgram(arguments, output), 1) << output;
    const std::string version = c.system == System::Nt      ? "NT"
                                : c.system == System::MsDos ? "MS-DOS"
                                                            : "IBM PC-DOS";
    EXPECT_NE(output.find("Boot disk was successfully created using " + version + " boot files!"),
              std::string::npos)
        << output;

    // The partition table, byte by byte: one active primary partition at the second track.
    const Bytes mbr = ReadDevice(loop.Path(), 0, 512);
    ASSERT_EQ(mbr.size(), 512u);
    // The first entry starts at byte 446: boot flag 0x80, type at +4, start sector at +8 and size
    // at +12. The other three entries, bytes 462 to 509, must be zero.
    EXPECT_EQ(mbr[446], 0x80);
    EXPECT_EQ(mbr[446 + 4], c.partitionType);
    EXPECT_EQ(Le32(mbr, 446 + 8), kTrack);
    EXPECT_EQ(Le32(mbr, 446 + 12), c.partitionSectors);
    EXPECT_EQ(Bytes(mbr.begin() + 462, mbr.begin() + 510), Bytes(48, 0));
    EXPECT_EQ(mbr[510], 0x55);
    EXPECT_EQ(mbr[511], 0xAA);
    const ToolResult table = RunTool({FindProgram("sfdisk"), "-d", loop.Path()});
    std::ostringstream line;
    // sfdisk -d prints start and size right-aligned in 12 columns and the type in lowercase hex,
    // e.g. "start=          32, size=       24544, type=e, bootable"; setw applies only to the
    // value right after it.
    line << "start=" << std::setw(12) << kTrack << ", size=" << std::setw(12) << c.partitionSectors
         << ", type=" << std::hex << int(c.partitionType) << ", bootable";
    EXPECT_NE(table.output.find(line.str()), std::string::npos) << table.output;

    // fsck.fat on the partition alone: nothing to mend.
    const std::string partition = m_dir.File("partition.img");
    {
        // The first 8 MiB of the partition are copied. resize_file then extends the file to the
        // partition's size, or cuts it where the partition is smaller, as Fat12Ibm's 16352 sectors
        // are.
        const Bytes start = ReadDevice(loop.Path(), std::uint64_t{kTrack} * 512, 8 << 20);
        WriteWholeFile(partition, start);
        // The rest of the partition is what the stick held: zeros in the sparse tail.
        std::filesystem::resize_file(partition, c.partitionSectors * 512);
    }
    // -n answers no to every repair, so status 0 means nothing was found; -v prints the FAT width
    // checked next.
    const ToolResult fsck = RunTool({FindProgram("fsck.fat"), "-n", "-v", partition});
    EXPECT_EQ(fsck.status, 0) << fsck.output;
    EXPECT_NE(fsck.output.find(std::to_string(c.fatBits) + " bit entries"), std::string::npos) << fsck.output;
    // blkid -p probes the file itself; only the first four characters are compared, because the
    // printed value ends with a newline.
    const ToolResult probe = RunTool({FindProgram("blkid"), "-p", "-o", "value", "-s", "TYPE", partition});
    EXPECT_EQ(probe.output.substr(0, 4), "vfat") << probe.output;

    // mtools, on the image behind the loop device (on the device itself it
    // complains that it has no geometry): the files in copy order, read-only,
    // hidden and system, each byte as it was.
    const std::string target = image + "@@" + std::to_string(std::uint64_t{kTrack} * 512);
    // -a also lists hidden and system files and -b prints bare paths; only the start of the
    // listing is compared, in copy order.
    const ToolResult listing = Mtools("mdir", {"-a", "-b", "::"}, target);
    std::string expectedListing;
    for (const auto& file : files) {
        expectedListing += "::/" + file.first + "\n";
    }
    EXPECT_EQ(listing.output.substr(0, expectedListing.size()), expectedListing) << listing.output;
    EXPECT_NE(Mtools("mdir", {"-a", "::"}, target).output.find("Volume in drive : is BOOT DISK"),
              std::string::npos);
    const ToolResult attributes = Mtools("mattrib", {"::*"}, target);
    std::istringstream attributeLines(attributes.output);
    for (const auto& file : files) {
        std::string flags, name;
        // Each mattrib line is read as a flags word then a name; "SHR" is system, hidden and
        // read-only.
        attributeLines >> flags >> name;
        EXPECT_EQ(flags, "SHR") << name;
        EXPECT_EQ(name, "::/" + file.first);
    }
    for (const auto& [name, content] : files) {
        const std::string copy = m_dir.File("copy-" + name);
        // -n lets mcopy overwrite an earlier copy without asking.
        const ToolResult read = Mtools("mcopy", {"-n", "::" + name, copy}, target);
        ASSERT_EQ(read.status, 0) << read.output;
        EXPECT_EQ(ReadWholeFile(copy), content) << name;
    }

    // Cases with boot false, the two large sticks, stop after the file system checks.
    if (!c.boot) {
        return;
    }
    if (FindProgram("qemu-system-i386").empty()) {
        GTEST_SKIP() << "qemu-system-i386 is not installed; the stick was not booted";
    }
    // qemu boots a copy of what the loop device holds now.
    const std::string bootImage = m_dir.File("boot.img");
    // The whole stick is read into memory and written out, so qemu boots what the loop device
    // holds after the program ran.
    WriteWholeFile(bootImage, ReadDevice(loop.Path(), 0, static_cast<std::size_t>(c.stickMiB << 20)));
    QemuMachine machine;
    QemuMachine::Options options;
    options.image = bootImage;
    // With 16 heads and 32 sectors per track a cylinder is 512 sectors, so a 64 MiB stick has
    // 131072 / 512 = 256 cylinders, with no remainder since every stick is a multiple of 512
    // sectors.
    options.geometry =
        QemuMachine::Geometry{static_cast<unsigned>((c.stickMiB << 20) / 512 / (16 * 32)), 16, 32};
    std::string error;
    ASSERT_TRUE(machine.Start(options, m_dir.Path(), error)) << error;
    const std::optional<int> exit = machine.WaitForExit(kBootTimeout);
    // No option ROM is set, so no spy counts reads; only registers, hidden sectors and loaded
    // sectors are checked.
    const std::optional<StandInReport> report = ParseStandInReport(machine.Report());
    ASSERT_TRUE(report) << "the stand-in did not report:\n" << machine.Screen() << machine.Log();
    EXPECT_EQ(exit, QemuMachine::kStandInExit) << machine.Screen();
    SCOPED_TRACE(report->line);
    EXPECT_EQ(report->Low("dx"), 0x80);
    EXPECT_EQ(report->Dword("hidlo", "hidhi"), kTrack);
    switch (c.system) {
    case System::Nt:
        EXPECT_EQ(report->Word("cs"), 0x2000);
        EXPECT_EQ(report->Word("ip"), 0x0000);
        EXPECT_EQ(report->Word("firstbad"), 400u); // all of NTLDR
        break;
    case System::MsDos:
        EXPECT_EQ(report->Word("cs"), 0x0070);
        EXPECT_EQ(report->Word("ip"), 0x0200);
        EXPECT_EQ(report->Word("firstbad"), 4u); // the first four sectors of IO.SYS
        break;
    case System::Ibm:
        EXPECT_EQ(report->Word("cs"), 0x0070);
        EXPECT_EQ(report->Word("ip"), 0x0000);
        EXPECT_EQ(report->Word("firstbad"), 3u); // the first three sectors of IBMBIO.COM
        EXPECT_EQ(report->name500, "IBMBIO__COM");
        EXPECT_EQ(report->name520, "IBMDOS__COM");
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndSystems, BootStick, testing::ValuesIn(kSticks),
                         [](const auto& info) { return std::string(info.param.name); });

// NT cannot start from FAT32: the program says so and leaves the stick alone.
TEST(BootStickRefusal, NtOnFat32LeavesTheStickAsItWas) {
    if (std::string why = LoopDevicesUnavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    TempDir dir;
    const std::string image = dir.File("stick.img");
    const Bytes before = Noise(64 << 20, 5);
    WriteWholeFile(image, before);
    const std::string folder = dir.File("nt");
    std::filesystem::create_directory(folder);
    for (const char* name : {"NTLDR", "NTDETECT.COM", "BOOT.INI"}) {
        // Each NT file holds just its own name.
        WriteWholeFile(folder + "/" + name, Text(name));
    }
    std::string output;
    {
        // The loop device lives only in this block, so it is gone before the image is read back.
        LoopDevice loop(image);
        ASSERT_FALSE(loop.Path().empty()) << loop.Problem();
        const std::string command = "XDG_CONFIG_HOME='" + dir.File("config") + "' " + DRAVELON_PROGRAM +
                                    " --boot-disk " + loop.Path() + " --files '" + folder +
                                    "' --fat 32 --any-bus --yes </dev/null";
        EXPECT_EQ(RunCommand(command, &output), 0) << output;
    }
    EXPECT_NE(output.find("NT does not support the FAT32 file system."), std::string::npos) << output;
    // Compared with == inside EXPECT_TRUE, so a failure does not print both 64 MiB buffers.
    EXPECT_TRUE(ReadWholeFile(image) == before);
}

} // namespace
