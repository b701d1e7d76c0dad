// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drive/devicerules.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Builds the facts of a whole disk: the kernel name and the disk's kernel name are the same, and
// the device path is that name under /dev. Every other field keeps its default, so each case sets
// only the flags it tests.
platform::BlockDeviceFacts Disk(const std::string& name) {
    platform::BlockDeviceFacts facts;
    facts.kernelName = facts.diskKernelName = name;
    facts.devicePath = "/dev/" + name;
    return facts;
}

TEST(DeviceRulesTest, WhichDisksArePhysicalDrives) {
    auto attachedLoop = Disk("loop3");
    attachedLoop.loopAttached = true;
    // The copy differs from the attached loop device in the read-only flag alone. Its case
    // therefore shows that this flag by itself turns a loop device from a drive into a non-drive.
    auto snapLoop = attachedLoop;
    snapLoop.readOnly = true;
    auto partition = Disk("sda1");
    partition.isPartition = true;
    partition.diskKernelName = "sda";
    struct Case {
        platform::BlockDeviceFacts facts;
        bool physical;
    };
    // A loop device counts only when attached and writable. Optical, floppy, RAM, zram and network
    // block devices never count, and neither does a partition, even one of a real disk such as
    // sda.
    const Case cases[] = {
        {Disk("sda"), true},    {Disk("nvme0n1"), true}, {Disk("mmcblk0"), true}, {attachedLoop, true},
        {Disk("loop0"), false}, {snapLoop, false},       {Disk("sr0"), false},    {Disk("fd0"), false},
        {Disk("ram0"), false},  {Disk("zram0"), false},  {Disk("nbd0"), false},   {partition, false},
    };
    for (const Case& c : cases) {
        // The kernel name is streamed into the message so that a failure names the device that
        // broke the rule.
        EXPECT_EQ(IsPhysicalDriveCandidate(c.facts), c.physical) << c.facts.kernelName;
    }
}

TEST(DeviceRulesTest, FloppyDrivesByKernelName) {
    EXPECT_TRUE(IsFloppyDevicePath("/sys/devices/platform/floppy.0/block/fd0"));
    EXPECT_TRUE(IsFloppyDevicePath("fd1"));
    // The path contains an "fd" directory but ends in sda, and it is rejected. The test thus
    // expects the decision to rest on the last path component, which KernelNameOf returns.
    EXPECT_FALSE(IsFloppyDevicePath("/sys/devices/pci0000:00/fd/block/sda"));
    EXPECT_EQ(KernelNameOf("/sys/block/sdb/sdb1"), "sdb1");
}

TEST(DeviceRulesTest, KernelNamesInNaturalOrder) {
    std::vector<std::string> names = {"sdb",     "loop10", "sda",      "loop2",
                                      "nvme0n1", "loop1",  "nvme0n10", "nvme0n2"};
    // Runs of digits compare by value, so loop2 sorts before loop10 and nvme0n2 before nvme0n10.
    // Equal names are not less than each other, as std::sort needs. A name sorts before a longer
    // name that starts with it.
    std::sort(names.begin(), names.end(), KernelNameLess);
    EXPECT_EQ(names, (std::vector<std::string>{"loop1", "loop2", "loop10", "nvme0n1", "nvme0n2", "nvme0n10",
                                               "sda", "sdb"}));
    EXPECT_FALSE(KernelNameLess("sda", "sda"));
    EXPECT_TRUE(KernelNameLess("sda", "sda1"));
}

TEST(DeviceRulesTest, FileSystemFacts) {
    struct Case {
        platform::VolumeFacts volume;
        const char* name;
        std::uint32_t serial;
        std::uint8_t type;
    };
    const Case cases[] = {
        {{"vfat", "FAT12", "", "1234-ABCD", ""}, "FAT", 0x1234ABCD, 0x01},
        {{"vfat", "FAT16", "", "0000-0001", ""}, "FAT", 1, 0x06},
        {{"vfat", "FAT32", "", "C0FF-EE00", ""}, "FAT32", 0xC0FFEE00, 0x0B},
        {{"ntfs", "", "", "0123456789ABCDEF", ""}, "NTFS", 0x89ABCDEF, 0x07},
        {{"exfat", "1.0", "", "5E5E-0001", ""}, "exFAT", 0x5E5E0001, 0x07},
        {{"ext4", "1.0", "", "0b8a3e7e-1111-2222-3333-444444444444", ""}, "Linux Ext2/Ext3", 0, 0x83},
        {{"swap", "1", "", "", ""}, "swap", 0, 0x82},
        {{"iso9660", "", "", "", ""}, "iso9660", 0, 0x00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileSystemName(c.volume), c.name) << c.volume.type;
        EXPECT_EQ(VolumeSerial(c.volume), c.serial) << c.volume.type;
        // The size is 100 << 20 = 104857600 bytes, which is big enough that FAT16 maps to 0x06.
        EXPECT_EQ(PartitionTypeOf(c.volume, 100u << 20), c.type) << c.volume.type;
    }
    // At 16 << 20 = 16777216 bytes the same FAT16 volume gets 0x04 instead of 0x06, so the type
    // depends on the size passed in.
    EXPECT_EQ(PartitionTypeOf({"vfat", "FAT16", "", "", ""}, 16u << 20), 0x04); // below 32 MiB
}

TEST(DeviceRulesTest, VolumeDriveTypes) {
    auto stickPartition = Disk("sdc1");
    stickPartition.isPartition = true;
    stickPartition.diskKernelName = "sdc";
    stickPartition.bus = "USB"; // a USB disk that calls itself fixed is still removable
    auto fixed = stickPartition;
    fixed.bus = "SATA";
    auto card = fixed;
    // This disk is on SATA but carries the removable flag, and the flag alone makes it removable.
    card.removable = true;
    EXPECT_EQ(VolumeDriveType(stickPartition), kDriveRemovable);
    EXPECT_EQ(VolumeDriveType(fixed), kDriveLocal);
    EXPECT_EQ(VolumeDriveType(card), kDriveRemovable);
    // For these disks only the kernel name is set, and it alone decides the floppy, CD/DVD, RAM
    // and network types.
    EXPECT_EQ(VolumeDriveType(Disk("fd0")), kDriveFloppy);
    EXPECT_EQ(VolumeDriveType(Disk("sr0")), kDriveCdDvd);
    EXPECT_EQ(VolumeDriveType(Disk("zram0")), kDriveRam);
    EXPECT_EQ(VolumeDriveType(Disk("nbd3")), kDriveNetwork);
}

} // namespace
