// SPDX-License-Identifier: GPL-3.0-or-later
// A drive named by its number ("PhysicalDriveN") on the command line. Numbers
// follow the order of the drives the system has at that moment: a loop device
// attached or detached by a test running alongside would give the number to
// another drive. CTest therefore runs this test alone (RUN_SERIAL), and the
// test checks that its drive kept its number over the program's run, trying
// again when something else came or went meanwhile.
#include "core/drive/diskdrive.h"
#include "dravelonprogram.h"
#include "loopdevice.h"
#include "platform/linux/linuxdevicesystem.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kSectors = 4096;

// The number the program's enumeration gives the drive at `path`, or -1.
int NumberOf(const std::string& path) {
    platform::LinuxDeviceSystem system;
    DriveList physical;
    CErrorInfo error;
    EnumeratePhysicalDrives(physical, 1, error, system);
    for (const CDiskDrive& drive : physical) {
        if (drive.Name() == path) {
            return drive.PhysicalNumber();
        }
    }
    return -1;
}

TEST(DriveNumberTest, NumberNamesTheDriveItHasNow) {
    if (std::string why = LoopDevicesUnavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    TempDir dir;
    DiskImage disk(kSectors);
    disk.Pattern(0, kSectors);
    disk.Save(dir.File("numbered.disk"));
    LoopDevice loop(dir.File("numbered.disk"));
    ASSERT_FALSE(loop.Path().empty()) << loop.Problem();
    DravelonProgram program(dir.File("config"));
    program.Settings();

    std::string output;
    int status = -1;
    bool steady = false;
    for (int attempt = 0; attempt < 3 && !steady; ++attempt) {
        const int number = NumberOf(loop.Path());
        ASSERT_GE(number, 0) << loop.Path() << " is not among the physical drives";
        // Written with a leading zero, as the number is read as a decimal.
        status = program.Run(
            "/dtf /i physicaldrive0" + std::to_string(number) + " /o '" + dir.File("n.img") + "'", output);
        steady = NumberOf(loop.Path()) == number;
    }
    ASSERT_TRUE(steady) << "the drives kept changing while the test ran";
    EXPECT_EQ(status, 1) << output;
    EXPECT_TRUE(ReadWholeFile(dir.File("n.img")) == disk.Bytes()) << "another drive was read";
}

} // namespace
