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

TEST(ListDrivesTest, VolumesStandUnderTheirDisk) {
    TempDir dir;
    DiskImage disk(20000);
    disk.Entry(0, 0, 0x80, 0x0C, 63, 1000).Entry(0, 1, 0, 0x83, 1063, 2000);
    disk.Save(dir.File("disk.img"));
    platform::TestDeviceSystem system;
    auto& stick = system.AddDisk("sdb", dir.File("disk.img"));
    stick.facts.removable = true;
    system.AddPartition("sdb", "sdb1", 63, 1000);
    system.AddPartition("sdb", "sdb2", 1063, 2000);
    system.AddDisk("fd0", dir.File("disk.img"), 1474560);
    system.AddDisk("sda", dir.File("disk.img")).mayRead = false;

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_EQ(ListDrives(out, err, system), 0);
    const std::string text = Printed(out);
    EXPECT_EQ(Printed(err), "");
    // Columns line up; sizes stand right; a floppy drive is not asked for its disk.
    EXPECT_EQ(text, "DRIVE                           DEVICE           SIZE  KIND\n"
                    "/dev/sdb [sdb1 sdb2] [9.77 MB]  /dev/sdb      9.77 MB  disk, PhysicalDrive1\n"
                    "  Removable Disk [sdb1]         /dev/sdb1   500.00 kB  volume, Removable Disk\n"
                    "  Removable Disk [sdb2]         /dev/sdb2  1000.00 kB  volume, Removable Disk\n"
                    "Floppy Disk [fd0]               /dev/fd0            -  volume, Floppy Disk\n");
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
