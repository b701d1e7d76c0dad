// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/listdrives.h"

#include "platform/testing/testdevicesystem.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

std::string Printed(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) {
        text.append(buffer, n);
    }
    return text;
}

// What people tell disks apart by, as lsblk shows it: model and bus of a disk;
// file system, label and mount points of a volume, under its disk. The disk
// of the running system and its volumes are marked protected.
TEST(ListDrivesTest, VolumesStandUnderTheirDisk) {
    TempDir dir;
    DiskImage disk(20000);
    disk.Entry(0, 0, 0x80, 0x0C, 63, 1000).Entry(0, 1, 0, 0x83, 1063, 2000);
    disk.Save(dir.File("disk.img"));
    platform::TestDeviceSystem system;
    auto& stick = system.AddDisk("sdb", dir.File("disk.img"));
    stick.facts.removable = true;
    stick.facts.bus = "USB";
    stick.facts.vendor = "Kelvane";
    stick.facts.model = "Stick 3.0";
    auto& first = system.AddPartition("sdb", "sdb1", 63, 1000);
    first.volume = platform::VolumeFacts{"vfat", "FAT16", "PHOTOS", "1234-ABCD", ""};
    first.mountPoints = {"/media/photos", "/mnt/again"};
    system.AddPartition("sdb", "sdb2", 1063, 2000);
    auto& internal = system.AddDisk("sdc", dir.File("disk.img"));
    internal.facts.bus = "SATA";
    internal.facts.model = "Fast SSD";
    system.AddPartition("sdc", "sdc1", 63, 1000).volume =
        platform::VolumeFacts{"ext4", "1.0", "root", "", ""};
    system.Get("sdc1").mountPoints = {"/"};
    system.systemPaths = {"/dev/sdc", "/dev/sdc1"};
    system.AddDisk("fd0", dir.File("disk.img"), 1474560);
    system.AddDisk("sda", dir.File("disk.img")).mayRead = false;

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_EQ(ListDrives(out, err, system), 0);
    const std::string text = Printed(out);
    EXPECT_EQ(Printed(err), "");
    // Columns line up; sizes stand right; empty cells show "-"; a floppy drive
    // is not asked for its disk.
    const std::string kProtected = "protected: it holds the running system, and no operation writes to it\n";
    EXPECT_EQ(text,
              "DEVICE             SIZE  TYPE            BUS   MODEL              FSTYPE  LABEL   MOUNTPOINT\n"
              "/dev/sdb        9.77 MB  PhysicalDrive1  USB   Kelvane Stick 3.0  -       -       -\n"
              "  /dev/sdb1   500.00 kB  volume          -     -                  vfat    PHOTOS  "
              "/media/photos,/mnt/again\n"
              "  /dev/sdb2  1000.00 kB  volume          -     -                  -       -       -\n"
              "/dev/sdc        9.77 MB  PhysicalDrive2  SATA  Fast SSD           -       -       -\n"
              "    " +
                  kProtected +
                  "  /dev/sdc1   500.00 kB  volume          -     -                  ext4    root    /\n"
                  "      " +
                  kProtected +
                  "/dev/fd0              -  floppy          -     -                  -       -       -\n");
    EXPECT_EQ(text.find("/dev/sda"), std::string::npos); // the user may not open it
    std::fclose(out);
    std::fclose(err);
}

TEST(ListDrivesTest, SaysWhyNothingIsListed) {
    platform::TestDeviceSystem system;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_EQ(ListDrives(out, err, system), 0);
    EXPECT_NE(Printed(out).find("Only drives you have permission to open are listed"), std::string::npos);
    std::fclose(out);
    std::fclose(err);
}

} // namespace
