// SPDX-License-Identifier: GPL-3.0-or-later
// Hardware that loop devices cannot play, in the qemu rig: a USB stick, a
// write-protected stick, a floppy drive, a disk with unreadable sectors, and a
// stick pulled out while it is read. The host side boots the rig once and runs
// this same program inside it, where the guest side does the checks.
#include "core/drive/diskdrive.h"
#include "core/records/badsectormarker.h"
#include "loopdevice.h"
#include "platform/linux/devicemonitor.h"
#include "platform/linux/linuxdevicesystem.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr const char* kGuestVariable = "DRAVELON_IN_VM";
constexpr std::uint64_t kStickSectors = 65536; // 32 MiB
constexpr std::uint64_t kBadDiskSectors = 8192;
const std::uint64_t kBadSectors[] = {100, 2047, 2048};

bool InGuest() {
    return std::getenv(kGuestVariable) != nullptr;
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsBad(std::uint64_t sector) {
    return std::find(std::begin(kBadSectors), std::end(kBadSectors), sector) != std::end(kBadSectors);
}

// ---- Guest side: runs inside the rig ------------------------------------------

class VmGuest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!InGuest()) {
            GTEST_SKIP() << "runs inside the qemu rig only (VmRig starts it there)";
        }
    }
    CDiskDrive Physical(const std::string& path) {
        DriveList list;
        CErrorInfo error;
        EXPECT_EQ(EnumeratePhysicalDrives(list, 1, error, m_system), 0) << error.Text;
        for (const CDiskDrive& drive : list) {
            if (drive.Name() == path) {
                return drive;
            }
        }
        ADD_FAILURE() << path << " is not among the physical drives";
        return CDiskDrive(m_system);
    }
    platform::LinuxDeviceSystem m_system;
};

TEST_F(VmGuest, UsbStickIsARemovableUsbDrive) {
    const std::string stick = Variable("VM_USB0");
    CDiskDrive drive = Physical(stick);
    EXPECT_EQ(drive.Info().INTERFACETYPE, "USB");
    EXPECT_EQ(drive.Info().MEDIATYPE, "Removable Media");
    EXPECT_EQ(drive.Info().PRODUCTNAME, "QEMU HARDDISK");
    EXPECT_EQ(drive.Info().SERIALNUMBER, "RIGUSB0");
    const std::string name = drive.KernelName();
    EXPECT_EQ(drive.DriveLetters(), name + "1");
    ASSERT_EQ(drive.Refresh(), 0) << drive.Error().Text;
    EXPECT_EQ(drive.Info().SECTORSTOTAL, kStickSectors);
    EXPECT_EQ(drive.Info().SECTORSUSED, 2048u + 20480);

    CDiskDrive volume(m_system);
    ASSERT_EQ(volume.InitLogical(stick + "1"), 0) << volume.Error().Text;
    EXPECT_EQ(volume.Info().DRIVETYPE, "Removable Disk");
    ASSERT_EQ(volume.Refresh(), 0) << volume.Error().Text;
    EXPECT_EQ(volume.Info().SECTORSTOTAL, 20480u);
}

TEST_F(VmGuest, WriteProtectedMediaRefuseWriting) {
    for (const char* variable : {"VM_USB1", "VM_FLOPPY1"}) {
        CDiskDrive drive(m_system);
        ASSERT_EQ(drive.InitLogical(Variable(variable)), 0) << variable << ": " << drive.Error().Text;
        EXPECT_EQ(drive.Open(kGenericRead | kGenericWrite), -2) << variable;
        EXPECT_EQ(drive.Error().Text.rfind("The disk drive " + drive.Name() + " is write protected.", 0), 0u)
            << drive.Error().Text;
    }
}

TEST_F(VmGuest, UnreadableSectorsAreReadAgainOneByOne) {
    CDiskDrive drive = Physical(Variable("VM_BADDISK0"));
    ASSERT_EQ(drive.Refresh(), 0) << drive.Error().Text;
    ASSERT_EQ(drive.Open(kGenericRead), 0) << drive.Error().Text;
    drive.BeginTransfer();
    std::vector<std::uint8_t> block(16 * 512);
    for (std::uint64_t first : {96ull, 2040ull}) {
        std::uint32_t done = 0;
        ASSERT_EQ(drive.SetPosition(first * 512), 0);
        // The block fails as a whole, as a read operation meets it...
        ASSERT_EQ(drive.ReadSectors(block.data(), 16 * 512, done, false, 1, first, 16), -1);
        EXPECT_TRUE(IsBadSectorMarker(block));
        // ...and is read again sector by sector: only the bad ones stay bad, also
        // where a good sector shares a cache page with a bad one.
        for (std::uint64_t sector = first; sector < first + 16; ++sector) {
            std::uint8_t* data = block.data() + (sector - first) * 512;
            int rc = drive.ReadSectors(data, 512, done, true, 2, sector, 1);
            EXPECT_EQ(done, 512u);
            if (IsBad(sector)) {
                EXPECT_EQ(rc, -1) << sector;
                EXPECT_TRUE(IsBadSectorMarker(std::span<const std::uint8_t>(data, 512)));
                EXPECT_EQ(drive.Error().Text.rfind(
                              "Failed to read sector " + std::to_string(sector + 1) + " on ", 0),
                          0u)
                    << drive.Error().Text;
            } else {
                ASSERT_EQ(rc, 0) << sector << ": " << drive.Error().Text;
                EXPECT_EQ(data[5], DiskImage::PatternByte(sector, 5)) << sector;
                EXPECT_EQ(data[511], DiskImage::PatternByte(sector, 511)) << sector;
            }
        }
    }
    EXPECT_EQ(drive.Close(), 0);
}

TEST_F(VmGuest, FloppyDriveGeometryFormatAndVerify) {
    CDiskDrive drive(m_system);
    ASSERT_EQ(drive.InitLogical(Variable("VM_FLOPPY0")), 0) << drive.Error().Text;
    EXPECT_EQ(drive.Info().DRIVETYPE, "Floppy Disk");
    ASSERT_EQ(drive.Refresh(), 0) << drive.Error().Text;
    EXPECT_EQ(drive.Info().SECTORSTOTAL, 2880u);
    EXPECT_EQ(drive.Info().BUFFERSIZE, 9216u);
    ASSERT_EQ(drive.Open(kGenericRead | kGenericWrite), 0) << drive.Error().Text;
    // The last track: cylinder 79, head 1. (qemu's controller completes the
    // request without changing the image, so only its success can be checked.)
    ASSERT_EQ(drive.FormatTrack(79, 1, 80, 18, {}), 0) << drive.Error().Text;
    std::printf("floppy track formatted %s\n",
                drive.FormatsThroughDriver() ? "by the driver (no raw commands)" : "by a raw command");
    ASSERT_EQ(drive.SetPosition((2880 - 18) * 512), 0);
    EXPECT_EQ(drive.VerifyTrack(9216, 79, 1, 1, 18), 0) << drive.Error().Text;
    EXPECT_EQ(drive.Close(), 0);
}

TEST_F(VmGuest, StickPulledOutDuringAReadStopsIt) {
    CDiskDrive drive = Physical(Variable("VM_USB0"));
    ASSERT_EQ(drive.Refresh(), 0);
    ASSERT_EQ(drive.Open(kGenericRead), 0) << drive.Error().Text;
    std::vector<std::uint8_t> block(4096);
    std::uint32_t done = 0;
    ASSERT_EQ(drive.ReadSectors(block.data(), 4096, done, false, 1, 0, 8), 0);
    platform::DeviceMonitor monitor;
    ASSERT_EQ(monitor.Start(), 0);
    ASSERT_EQ(std::system((Variable("VM_HOTPLUG") + " unplug usb0").c_str()), 0);
    // Whatever is read next fails at once, without skipping or marking the rest
    // of the disk as bad sectors.
    ASSERT_EQ(drive.SetPosition(30000ull * 512), 0);
    EXPECT_EQ(drive.ReadSectors(block.data(), 4096, done, false, 1, 30000, 8), -2) << drive.Error().Text;
    EXPECT_EQ(drive.ReadSectors(block.data(), 512, done, true, 3, 30000, 1), -2) << drive.Error().Text;
    EXPECT_EQ(done, 0u);
    EXPECT_NE(drive.Error().Text.find(drive.Name()), std::string::npos);
    drive.Close();
    bool removed = false;
    platform::DeviceEvent event;
    while (!removed && monitor.Next(event, 3000)) {
        removed = event.action == "remove" && event.kernelName == drive.KernelName();
    }
    EXPECT_TRUE(removed) << "no removal event for " << drive.KernelName();
}

// ---- Host side: boots the rig once ------------------------------------------------

std::string FindRig() {
    std::vector<std::string> candidates = {Variable("DRAVELON_VM_RIG"), DRAVELON_VM_RIG_DEFAULT,
                                           "/work/shared/vm/run-in-vm"};
    for (const std::string& candidate : candidates) {
        if (!candidate.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// The first program the rig needs on the host that is not installed (qemu,
// and what it builds its guest with), or empty.
std::string MissingRigTool() {
    for (const char* tool : {"qemu-system-x86_64", "apt-get", "dpkg-deb", "xz", "readelf"}) {
        if (RunCommand(std::string("command -v ") + tool) != 0) {
            return tool;
        }
    }
    return {};
}

// Skipped only when the rig or a program it needs is missing. Once they are
// there, a rig that cannot boot its guest or bring up a device fails the test
// like any other fault: the guest's checks would otherwise never run unnoticed.
TEST(VmRig, DrivesInTheGuest) {
    if (InGuest()) {
        GTEST_SKIP() << "the guest runs the VmGuest tests";
    }
    const std::string rig = FindRig();
    if (rig.empty()) {
        GTEST_SKIP() << "the qemu rig (run-in-vm) is not here; set DRAVELON_VM_RIG to its path";
    }
    if (const std::string tool = MissingRigTool(); !tool.empty()) {
        GTEST_SKIP() << tool << " is not installed; the qemu rig needs it";
    }
    TempDir dir;
    DiskImage stick(kStickSectors);
    stick.Pattern(1, kStickSectors - 1);
    stick.Entry(0, 0, 0x00, 0x0C, 2048, 20480);
    stick.Save(dir.File("stick.img"));
    stick.Save(dir.File("stick-ro.img"));
    DiskImage bad(kBadDiskSectors);
    bad.Pattern(0, kBadDiskSectors);
    bad.Save(dir.File("bad.img"));
    DiskImage(2880).Pattern(0, 2880).Save(dir.File("floppy.img"));
    DiskImage(2880).Save(dir.File("floppy-ro.img"));

    char self[4096];
    ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    std::string badList;
    for (std::uint64_t sector : kBadSectors) {
        badList += (badList.empty() ? "" : ",") + std::to_string(sector);
    }
    // The guest sees the host's root file system, except for its own empty /tmp,
    // /run and /var/tmp: a test binary built below those must be shared.
    std::string binaryDir = std::string(self).substr(0, std::string(self).rfind('/'));
    std::string shareBinary;
    for (const char* hidden : {"/tmp/", "/run/", "/var/tmp/"}) {
        if ((binaryDir + "/").rfind(hidden, 0) == 0) {
            shareBinary = " --share '" + binaryDir + "'";
        }
    }
    const std::string command =
        rig + " --timeout 300 --share '" + dir.Path() + "'" + shareBinary + " --env " + kGuestVariable +
        "=1 --usb '" + dir.File("stick.img") + "' --usb-ro '" + dir.File("stick-ro.img") + "' --baddisk '" +
        dir.File("bad.img") + ":" + badList + "' --floppy '" + dir.File("floppy.img") + "' --floppy-ro '" +
        dir.File("floppy-ro.img") + "' -- '" + self + "' --gtest_filter='VmGuest.*'";
    std::string output;
    const int status = RunCommand(command, &output);
    std::printf("%s", output.c_str());
    // 125: the rig failed (its message is in the output), 124: it timed out.
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 5 tests."), std::string::npos) << output;
}

} // namespace
