// SPDX-License-Identifier: GPL-3.0-or-later
// The main page's drive list on played drives.
#include "core/wizard/stubdrivelist.h"

#include "core/settings/selfexesettings.h"
#include "platform/testing/testdevicesystem.h"
#include "support/diskimage.h"
#include "support/fakeoperation.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t P = kPhysicalItemBit;

class StubDriveListTest : public testing::Test {
protected:
    StubDriveListTest() {
        settings.LOGICALDRIVESTAGS = "L #DRIVELETTER#";
        settings.PHYSICALDRIVESTAGS = "P #DRIVELETTERS#";
        AddPartitionedDisk("sdb");
        AddSuperfloppy("sdc");
    }

    // A disk with two partitions, sdX1 and sdX2.
    void AddPartitionedDisk(const std::string& name) {
        DiskImage image(4000);
        image.Entry(0, 0, 0x80, 0x0C, 63, 1000).Entry(0, 1, 0x00, 0x83, 1063, 2000);
        image.Save(dir.File(name));
        system.AddDisk(name, dir.File(name)).facts.removable = true;
        system.AddPartition(name, name + "1", 63, 1000);
        system.AddPartition(name, name + "2", 1063, 2000);
    }
    // A disk formatted without partitions: a volume of its own.
    void AddSuperfloppy(const std::string& name) {
        DiskImage image(3000);
        image.Save(dir.File(name));
        auto& disk = system.AddDisk(name, dir.File(name));
        disk.facts.removable = true;
        disk.volume = platform::VolumeFacts{"vfat", "FAT16", "STICK", "1234-ABCD", ""};
    }

    std::vector<std::pair<std::string, std::uint32_t>> Shown() const {
        std::vector<std::pair<std::string, std::uint32_t>> shown;
        for (const StubDriveItem& item : list.Items()) {
            shown.emplace_back(std::string(static_cast<std::size_t>(item.indent), ' ') + item.text,
                               item.value);
        }
        return shown;
    }
    std::string SelectedName() {
        CDiskDrive drive(system);
        return list.SelectedDrive(drive) ? drive.Name() : std::string("none");
    }

    TempDir dir;
    platform::TestDeviceSystem system;
    CSelfExeSettings settings;
    RecordingUi ui;
    CStubDriveList list{system};
};

// Volumes of a listed disk appear only under it, indented; a volume without a
// listed disk stands at the top.
TEST_F(StubDriveListTest, VolumesStandUnderTheirDisks) {
    list.Fill(ui, settings);
    EXPECT_TRUE(ui.messages.empty());
    using Shown = std::vector<std::pair<std::string, std::uint32_t>>;
    // Logical list: sdb1 (0), sdb2 (1), sdc (2); physical list: sdb, sdc. The
    // disk formatted without partitions is its own volume.
    EXPECT_EQ(
        this->Shown(),
        (Shown{{"P sdb1 sdb2", P | 0}, {"  L sdb1", 0}, {"  L sdb2", 1}, {"P sdc", P | 1}, {"  L sdc", 2}}));
    EXPECT_EQ(list.Selected(), 0u);
    EXPECT_EQ(SelectedName(), "/dev/sdb");
    for (const StubDriveItem& item : list.Items()) {
        EXPECT_EQ(item.icon, (item.value & P) != 0 ? 7u : 5u) << item.text; // physical / removable
    }

    struct Case {
        std::int32_t logical, physical;
        Shown shown;
    } cases[] = {
        {0, 1, {{"P sdb1 sdb2", P | 0}, {"P sdc", P | 1}}},
        // Without the disks, every volume stands at the top.
        {1, 0, {{"L sdb1", 0}, {"L sdb2", 1}, {"L sdc", 2}}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        settings.LOGICALDRIVES = c.logical;
        settings.PHYSICALDRIVES = c.physical;
        list.Fill(ui, settings);
        EXPECT_EQ(this->Shown(), c.shown) << c.logical << c.physical;
    }
    EXPECT_EQ(list.Selected(), std::nullopt);
    CDiskDrive none(system);
    EXPECT_FALSE(list.SelectedDrive(none));
}

// A refill after a drive arrived or left keeps the drive chosen while it is
// listed, even when its place in the lists changed; otherwise the first.
TEST_F(StubDriveListTest, RefillKeepsTheChosenDrive) {
    settings.PHYSICALDRIVES = 0;
    list.Fill(ui, settings);
    list.Select(1);
    ASSERT_EQ(SelectedName(), "/dev/sdb2");

    AddPartitionedDisk("sda"); // sorts first: every index moves
    list.Fill(ui, settings);
    EXPECT_EQ(SelectedName(), "/dev/sdb2");
    EXPECT_EQ(list.Items()[*list.Selected()].text, "L sdb2");

    system.Remove("sda");
    list.Fill(ui, settings);
    EXPECT_EQ(SelectedName(), "/dev/sdb2");

    // sdb2's value (logical drive 1) now names sdc: the choice goes to the first.
    system.Remove("sdb");
    AddPartitionedDisk("sdd");
    list.Fill(ui, settings);
    EXPECT_EQ(list.Selected(), 0u);
    EXPECT_EQ(SelectedName(), "/dev/sdc");
}

TEST_F(StubDriveListTest, AFailureIsShownAndTheRestListed) {
    system.Get("sdb").openError = EIO;
    list.Fill(ui, settings);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.front().find("/dev/sdb"), std::string::npos) << ui.messages.front();
    bool sdcListed = false;
    for (const StubDriveItem& item : list.Items()) {
        sdcListed = sdcListed || item.text == "L sdc";
    }
    EXPECT_TRUE(sdcListed);
}

} // namespace
