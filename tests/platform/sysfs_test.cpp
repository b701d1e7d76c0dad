// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/sysfs.h"

#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Each path is classified from its folder names, falling back to the ID_BUS value, with the third
// argument answering for a given ata link number. Under parallelLink, ata2 gets "<unknown>" and is
// expected as IDE, while ata1 gets an empty answer and stays SATA. The last check gives the same
// ata2 path a speed text and expects SATA.
TEST(SysfsTest, BusNames) {
    // Gives every link a SATA speed text, whichever link number it is asked about.
    auto noLink = [](std::string_view) { return std::string("3.0 Gbps"); };
    // Only link "2" reads as unknown; every other link number gets an empty answer.
    auto parallelLink = [](std::string_view link) {
        return link == "2" ? std::string("<unknown>") : std::string();
    };
    // One expectation: the ID_BUS value (empty when there is none), a sysfs device path and the
    // bus name that must come out.
    struct Case {
        const char* idBus;
        const char* path;
        const char* bus;
    };
    // The three SCSI host paths differ only in an rport- folder (Fibre), port- and end_device-
    // folders (SAS), or neither (SCSI). A virtio parent and the virtual block folder both give
    // Virtual. A path with no known folder and no ID_BUS gives Unknown, while ID_BUS "usb" alone
    // gives USB.
    const Case cases[] = {
        {"", "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdc",
         "USB"},
        {"", "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda", "SATA"},
        {"", "/sys/devices/pci0000:00/0000:00:01.1/ata2/host1/target1:0:0/1:0:0:0/block/sdb", "IDE"},
        {"", "/sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "NVMe"},
        {"", "/sys/devices/pci0000:00/0000:00:14.5/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0", "SD"},
        {"", "/sys/devices/pci0000:00/0000:00:02.0/virtio1/block/vda", "Virtual"},
        {"", "/sys/devices/virtual/block/loop3", "Virtual"},
        {"", "/sys/devices/pci0000:00/0000:00:10.0/host2/target2:0:0/2:0:0:0/block/sdd", "SCSI"},
        {"", "/sys/devices/pci0000:00/0000:00:03.0/host3/rport-3:0-0/target3:0:0/3:0:0:0/block/sde", "Fibre"},
        {"",
         "/sys/devices/pci0000:00/0000:00:03.0/host4/port-4:0/end_device-4:0/target4:0:0/4:0:0:0/block/sdf",
         "SAS"},
        {"usb", "/sys/devices/elsewhere/block/sdg", "USB"},
        {"", "/sys/devices/platform/unknown/block/xyz", "Unknown"},
    };
    for (const Case& c : cases) {
        // Streaming the path names the failing case in the report.
        EXPECT_EQ(platform::BusName(c.idBus, c.path, parallelLink), c.bus) << c.path;
    }
    EXPECT_EQ(platform::BusName("", cases[2].path, noLink), "SATA");
}

// Builds a sysfs-shaped tree inside a temporary folder owned by the fixture, so FactsFromSysfs
// reads only files the test wrote.
class FakeSysfs : public ::testing::Test {
protected:
    // Missing parent folders are created first, so any nested attribute file takes one call.
    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::path path = m_dir.Path() + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        WriteWholeFile(path.string(), text);
    }
    // Only joins the path; nothing is created, so it also serves for paths that must not exist.
    std::string Path(const std::string& relative) { return m_dir.Path() + "/" + relative; }
    TempDir m_dir;
};

TEST_F(FakeSysfs, FactsOfAUsbStickAndItsPartition) {
    const std::string usb = "devices/pci0000:00/0000:00:14.0/usb2/2-1";
    const std::string disk = usb + "/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdc";
    // These sit on the USB device several folders above the disk; the serial is expected to be
    // found there by walking up.
    Write(usb + "/idVendor", "46f4\n");
    Write(usb + "/serial", "RIGUSB0\n");
    // dev holds major:minor, and uevent's DEVNAME gives the kernel name that the /dev path is
    // built from.
    Write(disk + "/dev", "8:32\n");
    Write(disk + "/uevent", "MAJOR=8\nMINOR=32\nDEVNAME=sdc\nDEVTYPE=disk\n");
    // size counts 512-byte sectors: 262144 sectors give 134217728 bytes.
    Write(disk + "/size", "262144\n");
    Write(disk + "/removable", "1\n");
    Write(disk + "/ro", "0\n");
    // Padded with spaces as sysfs pads them; the facts are expected trimmed.
    Write(usb + "/2-1:1.0/host6/target6:0:0/6:0:0:0/vendor", "QEMU    \n");
    Write(usb + "/2-1:1.0/host6/target6:0:0/6:0:0:0/model", "QEMU HARDDISK   \n");
    Write(usb + "/2-1:1.0/host6/target6:0:0/6:0:0:0/rev", "2.5+\n");
    // sysfs links a disk's "device" to its SCSI device folder.
    std::filesystem::create_directory_symlink("../../../6:0:0:0", Path(disk + "/device"));
    // A partition is a folder inside its disk's folder, marked by its partition file; start is in
    // sectors.
    Write(disk + "/sdc1/dev", "8:33\n");
    Write(disk + "/sdc1/partition", "1\n");
    Write(disk + "/sdc1/start", "2048\n");
    Write(disk + "/sdc1/size", "100000\n");
    Write(disk + "/sdc1/uevent", "DEVNAME=sdc1\n");

    platform::BlockDeviceFacts facts;
    ASSERT_TRUE(platform::FactsFromSysfs(Path(disk), nullptr, facts));
    EXPECT_EQ(facts.kernelName, "sdc");
    EXPECT_EQ(facts.devicePath, "/dev/sdc");
    EXPECT_FALSE(facts.isPartition);
    EXPECT_EQ(facts.sizeBytes, 262144u * 512);
    EXPECT_TRUE(facts.removable);
    EXPECT_EQ(facts.bus, "USB");
    EXPECT_EQ(facts.vendor, "QEMU");
    EXPECT_EQ(facts.model, "QEMU HARDDISK");
    EXPECT_EQ(facts.revision, "2.5+");
    EXPECT_EQ(facts.serial, "RIGUSB0"); // from the USB device it hangs off

    // The same facts object is filled again; the partition's disk names come from the parent
    // folder.
    ASSERT_TRUE(platform::FactsFromSysfs(Path(disk + "/sdc1"), nullptr, facts));
    EXPECT_TRUE(facts.isPartition);
    EXPECT_EQ(facts.devicePath, "/dev/sdc1");
    EXPECT_EQ(facts.diskKernelName, "sdc");
    EXPECT_EQ(facts.diskDevicePath, "/dev/sdc");
    EXPECT_EQ(facts.startSector, 2048u);
    // Only the size is turned into bytes, here 100000 × 512 = 51200000; the start stays in
    // sectors.
    EXPECT_EQ(facts.sizeBytes, 100000u * 512);
    EXPECT_TRUE(facts.removable); // of its disk

    // udev's properties fill what sysfs lacks; sysfs texts come first.
    auto udev = [](const char* name) {
        // Answers only ID_SERIAL_SHORT; every other property comes back empty.
        return std::string(name) == "ID_SERIAL_SHORT" ? std::string("FROMUDEV") : std::string();
    };
    ASSERT_TRUE(platform::FactsFromSysfs(Path(disk), udev, facts));
    // The udev serial is expected to take the place of the one read from the USB parent, while
    // vendor, which the lambda leaves empty, keeps its sysfs text.
    EXPECT_EQ(facts.serial, "FROMUDEV");
    EXPECT_EQ(facts.vendor, "QEMU");

    // A folder that does not exist makes the call report failure.
    EXPECT_FALSE(platform::FactsFromSysfs(Path("devices/gone"), nullptr, facts));
}

// A loop/backing_file marks an attached loop device, ro "1" a read-only one, and the
// devices/virtual path the Virtual bus.
TEST_F(FakeSysfs, LoopDeviceAndVirtioDisk) {
    const std::string loop = "devices/virtual/block/loop4";
    Write(loop + "/dev", "7:4\n");
    Write(loop + "/size", "2048\n");
    Write(loop + "/ro", "1\n");
    Write(loop + "/loop/backing_file", "/tmp/disk.img\n");
    platform::BlockDeviceFacts facts;
    ASSERT_TRUE(platform::FactsFromSysfs(Path(loop), nullptr, facts));
    EXPECT_TRUE(facts.loopAttached);
    EXPECT_TRUE(facts.readOnly);
    EXPECT_EQ(facts.bus, "Virtual");

    const std::string virtio = "devices/pci0000:00/0000:00:02.0/virtio1/block/vda";
    Write(virtio + "/dev", "254:0\n");
    Write(virtio + "/serial", "disk-serial\n");
    // The virtio parent's vendor file holds a hex PCI number, not a name.
    Write("devices/pci0000:00/0000:00:02.0/virtio1/vendor", "0x1af4\n");
    // Seen from the vda folder, the three "../" steps reach the PCI function folder, so the link
    // lands on virtio1.
    std::filesystem::create_directory_symlink("../../../virtio1", Path(virtio + "/device"));
    ASSERT_TRUE(platform::FactsFromSysfs(Path(virtio), nullptr, facts));
    EXPECT_EQ(facts.vendor, ""); // a PCI vendor number is no vendor name
    EXPECT_EQ(facts.serial, "disk-serial");
    // The facts still hold the loop device's answers, so this expects each call to reset
    // loopAttached rather than keep the old value.
    EXPECT_FALSE(facts.loopAttached);
}

} // namespace
