// SPDX-License-Identifier: GPL-3.0-or-later
// A real USB stick, in the qemu rig's guest, made bootable by "dravelon
// --boot-disk" without --any-bus while its old volume is mounted (the system
// reads no new partition table while a volume of the old one is in use), and
// a SATA disk beside it is refused; the stick's image is then checked by
// fsck.fat and booted by qemu into the stand-in of IO.SYS.

#include "../loopdevice.h"
#include "childprocess.h"
#include "qemumachine.h"
#include "standin.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kStickSectors = 65536; // 32 MiB: 32 sectors, 16 heads
constexpr std::uint64_t kPartitionSectors = 128 * 512 - 32;

std::string FindRig() {
    const char* variable = std::getenv("DRAVELON_VM_RIG");
    for (const std::string& candidate :
         {std::string(variable ? variable : ""), std::string(DRAVELON_VM_RIG_DEFAULT),
          std::string("/work/shared/vm/run-in-vm")}) {
        if (!candidate.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

std::vector<std::uint8_t> Asset(const std::string& name) {
    std::ifstream in(std::string(BOOT_TEST_ASSETS) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(BootStickInTheRig, UsbStickMadeBootableAndBooted) {
    const std::string rig = FindRig();
    if (rig.empty()) {
        GTEST_SKIP() << "the qemu rig (run-in-vm) is not here; set DRAVELON_VM_RIG to its path";
    }
    for (const char* tool : {"qemu-system-x86_64", "qemu-system-i386", "fsck.fat", "mkfs.fat"}) {
        if (FindProgram(tool).empty()) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    TempDir dir;
    // The stick holds a FAT32 volume from sector 2048 that the guest mounts, as
    // a desktop does when a stick is plugged in.
    DiskImage stick(kStickSectors);
    stick.Pattern(1, 8192);
    stick.Entry(0, 0, 0x00, 0x0C, 2048, 63488);
    stick.Save(dir.File("stick.img"));
    const ToolResult mkfs = RunTool({FindProgram("mkfs.fat"), "-F", "32", "--offset", "2048",
                                     dir.File("stick.img"), std::to_string(63488 / 2)});
    ASSERT_EQ(mkfs.status, 0) << mkfs.output;
    DiskImage(8192).Pattern(0, 8192).Save(dir.File("sata.img"));
    const std::string folder = dir.File("dos");
    std::filesystem::create_directory(folder);
    const auto ioSys = StandInFile(Asset("standin_iosys.bin"), 1, 8);
    WriteWholeFile(folder + "/IO.SYS", ioSys);
    WriteWholeFile(folder + "/MSDOS.SYS", std::string("[Paths]\r\n"));
    WriteWholeFile(folder + "/COMMAND.COM", std::vector<std::uint8_t>(40000, 0xC3));

    // The guest runs a script from the shared folder: the SATA disk first, which
    // is refused, then the stick.
    const std::string program = DRAVELON_PROGRAM;
    std::ofstream(dir.File("guest.sh"))
        << "mkdir /tmp/stick && mount \"${VM_USB0}1\" /tmp/stick && echo mounted\n"
        << "'" << program << "' --boot-disk \"$VM_DISK0\" --files '" << folder << "' --yes\n"
        << "echo \"sata=$?\"\n"
        << "'" << program << "' --boot-disk \"$VM_USB0\" --files '" << folder << "' --yes\n"
        << "echo \"usb=$?\"\n"
        << "echo \"mounts-after=$(grep -c \"^${VM_USB0}\" /proc/mounts)\"\n";
    std::string share = " --share '" + dir.Path() + "'";
    const std::string binaryDir = program.substr(0, program.rfind('/'));
    for (const char* hidden : {"/tmp/", "/run/", "/var/tmp/"}) {
        if ((binaryDir + "/").rfind(hidden, 0) == 0) {
            share += " --share '" + binaryDir + "'";
        }
    }
    const std::string command = rig + " --timeout 300" + share + " --env XDG_CONFIG_HOME='" +
                                dir.File("config") + "' --usb '" + dir.File("stick.img") + "' --disk '" +
                                dir.File("sata.img") + "' -- sh '" + dir.File("guest.sh") + "' 2>&1";
    std::string output;
    const int status = RunCommand(command, &output);
    if (status == 125) {
        GTEST_SKIP() << "the qemu rig cannot run here:\n" << output;
    }
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("sata=0"), std::string::npos) << output;
    EXPECT_NE(output.find("is not on a USB bus. Name it together with --any-bus"), std::string::npos)
        << output;
    EXPECT_EQ(ReadWholeFile(dir.File("sata.img")), DiskImage(8192).Pattern(0, 8192).Bytes());
    ASSERT_NE(output.find("mounted\n"), std::string::npos) << output;
    ASSERT_NE(output.find("usb=1"), std::string::npos) << output;
    EXPECT_NE(output.find("mounts-after=0"), std::string::npos) << output;
    EXPECT_NE(output.find("Boot disk was successfully created using MS-DOS boot files!"), std::string::npos);

    // The stick, as the guest left it.
    const auto image = ReadWholeFile(dir.File("stick.img"));
    ASSERT_EQ(image.size(), kStickSectors * 512);
    const std::vector<std::uint8_t> partition(
        image.begin() + 32 * 512,
        image.begin() + static_cast<std::ptrdiff_t>((32 + kPartitionSectors) * 512));
    WriteWholeFile(dir.File("partition.img"), partition);
    const ToolResult fsck = RunTool({FindProgram("fsck.fat"), "-n", dir.File("partition.img")});
    EXPECT_EQ(fsck.status, 0) << fsck.output;

    QemuMachine machine;
    QemuMachine::Options options;
    options.image = dir.File("stick.img");
    options.geometry = QemuMachine::Geometry{static_cast<unsigned>(kStickSectors / (16 * 32)), 16, 32};
    std::string error;
    ASSERT_TRUE(machine.Start(options, dir.Path(), error)) << error;
    EXPECT_EQ(machine.WaitForExit(60s), QemuMachine::kStandInExit) << machine.Screen() << machine.Log();
    const std::optional<StandInReport> report = ParseStandInReport(machine.Report());
    ASSERT_TRUE(report) << machine.Screen();
    EXPECT_EQ(report->Word("cs"), 0x0070);
    EXPECT_EQ(report->Word("ip"), 0x0200);
    EXPECT_EQ(report->Word("firstbad"), 4u);
}

} // namespace
