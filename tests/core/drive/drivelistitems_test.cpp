// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drive/drivelistitems.h"

#include "core/settings/settings.h"
#include "drivefixture.h"

namespace {

// The stick of the fixture, a floppy drive, and a stick formatted without
// partitions (a volume that is its own disk).
class DriveListItemsTest : public DriveFixture {
protected:
    DriveListItemsTest() {
        // The floppy gets full parameters, 2880 sectors of 18 per track on 2 heads and 80 tracks,
        // so its size can be shown. sdc is a stick whose volume is the whole disk.
        m_system.AddDisk("fd0", m_path, 1474560).floppy =
            platform::FloppyParameters{2880, 18, 2, 80, 0, 0x1B, 0, 0xDF, 0x6C};
        m_system.AddDisk("sdc", m_path).volume = platform::VolumeFacts{"vfat", "FAT16", "", "", ""};
    }

    // When no vector is passed, errors go to a local one, so RefreshDriveLists always has
    // somewhere to write. The lists are refreshed before every build.
    std::vector<DriveListItem> Items(std::vector<std::string>* errors = nullptr) {
        std::vector<std::string> ignored;
        RefreshDriveLists(m_lists, m_settings, m_system, errors != nullptr ? *errors : ignored);
        return MakeDriveListItems(m_lists, m_settings);
    }

    static std::vector<std::string> Texts(const std::vector<DriveListItem>& items) {
        std::vector<std::string> texts;
        for (const DriveListItem& item : items) {
            // Each item's indent becomes leading spaces, so the expected texts show which volumes
            // nest under a disk.
            texts.push_back(std::string(static_cast<std::size_t>(item.indent), ' ') + item.text);
        }
        return texts;
    }

    CSettings m_settings;
    DriveLists m_lists;
};

TEST_F(DriveListItemsTest, VolumesFollowTheirDisks) {
    const std::vector<DriveListItem> items = Items();
    // 9.77 MB is 20000 × 512 = 10240000 bytes divided by 1048576. The floppy has no disk entry and
    // stays at the top level.
    EXPECT_EQ(Texts(items), (std::vector<std::string>{
                                "Floppy Disk [fd0]",
                                "/dev/sdb [sdb1 sdb2 sdb5] [9.77 MB]",
                                "  Removable Disk [sdb1]",
                                "  Removable Disk [sdb2]",
                                "  Removable Disk [sdb5]",
                                "/dev/sdc [sdc] [9.77 MB]",
                                "  Local Disk [sdc]",
                            }));
    // Each item names its drive: disks by their place in the physical list with
    // the top bit, volumes by theirs in the logical list.
    for (const DriveListItem& item : items) {
        const CDiskDrive* drive = DriveOfItem(m_lists, item.data);
        ASSERT_NE(drive, nullptr) << item.text;
        // The top bit is set exactly for items naming physical drives. Each item's image is its
        // drive's icon.
        EXPECT_EQ((item.data & kPhysicalItemBit) != 0, drive->Kind() == kPhysicalDrive) << item.text;
        EXPECT_EQ(item.image, drive->Info().DRIVETYPEICON) << item.text;
    }
    EXPECT_EQ(items[0].image, static_cast<std::uint32_t>(kDriveFloppy));
    EXPECT_EQ(items[1].image, static_cast<std::uint32_t>(kDrivePhysical));
    EXPECT_EQ(DriveOfItem(m_lists, items[1].data)->Name(), "/dev/sdb");
    EXPECT_EQ(DriveOfItem(m_lists, items[3].data)->Name(), "/dev/sdb2");
}

TEST_F(DriveListItemsTest, SettingsChooseKindsAndTexts) {
    struct Case {
        const char* label;
        std::uint32_t logical;
        std::uint32_t physical;
        std::string logicalTags;
        std::vector<std::string> expected;
    };
    // With the user's template, sector counts are grouped in threes with spaces: 2880 shows as "2
    // 880" and 20000 as "20 000".
    const Case cases[] = {
        {"volumes only, all at the top",
         1,
         0,
         "#DRIVETYPE# [#DRIVELETTER#]",
         {"Floppy Disk [fd0]", "Removable Disk [sdb1]", "Removable Disk [sdb2]", "Removable Disk [sdb5]",
          "Local Disk [sdc]"}},
        {"disks only",
         0,
         1,
         "#DRIVETYPE# [#DRIVELETTER#]",
         {"/dev/sdb [sdb1 sdb2 sdb5] [9.77 MB]", "/dev/sdc [sdc] [9.77 MB]"}},
        {"the user's template",
         1,
         0,
         "#DRIVELETTER#: #TOTALSECTORS#",
         {"fd0: 2 880", "sdb1: 1 000", "sdb2: 2 000", "sdb5: 3 000", "sdc: 20 000"}},
    };
    for (const Case& c : cases) {
        m_settings.LogicalDrives = c.logical;
        m_settings.PhysicalDrives = c.physical;
        m_settings.LogicalDrivesTags = c.logicalTags;
        // The floppy drive's size only shows when its disk may be asked for.
        m_settings.FloppyScanMedia = 1;
        EXPECT_EQ(Texts(Items()), c.expected) << c.label;
    }
}

TEST_F(DriveListItemsTest, FloppyDrivesAreOnlyAskedForTheirDiskWhenTheSettingSaysSo) {
    for (const std::uint32_t scan : {0u, 1u}) {
        m_settings.FloppyScanMedia = scan;
        // The open count is compared before and after each build. With the setting at 0 the floppy
        // must not be opened, and with 1 it must be.
        const int before = m_system.Get("fd0").opens;
        Items();
        EXPECT_EQ(m_system.Get("fd0").opens > before, scan == 1) << "FloppyScanMedia " << scan;
    }
}

TEST_F(DriveListItemsTest, ADiskThatCannotBeDescribedIsReportedAndTheRestListed) {
    // sdc fails to open. The error names it, while sdb, listed before it, keeps its items.
    m_system.Get("sdc").openError = EIO;
    std::vector<std::string> errors;
    const std::vector<DriveListItem> items = Items(&errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("/dev/sdc"), std::string::npos) << errors.front();
    // What was listed before the failing disk stays listed.
    EXPECT_NE(std::find_if(items.begin(), items.end(),
                           [](const DriveListItem& item) { return item.text.starts_with("/dev/sdb "); }),
              items.end());
}

TEST_F(DriveListItemsTest, ItemValuesOutsideTheListsNameNoDrive) {
    Items();
    // The lists hold five volumes and two disks, so logical index 200 and physical index 7 both
    // name no drive.
    EXPECT_EQ(DriveOfItem(m_lists, 200), nullptr);
    EXPECT_EQ(DriveOfItem(m_lists, kPhysicalItemBit | 7), nullptr);
    // Only the low 8 bits count as the index.
    ASSERT_NE(DriveOfItem(m_lists, 0x100), nullptr);
    // 0x100 has a low byte of 0 and no top bit, so it names the first logical drive.
    EXPECT_EQ(DriveOfItem(m_lists, 0x100)->Name(), m_lists.logical[0].Name());
}

TEST(ReselectItemTest, TextThenPositionThenFirst) {
    const std::vector<DriveListItem> items = {{"A", 0, 0, 0}, {"B", 0, 0, 1}, {"C", 0, 0, 2}};
    struct Case {
        const char* text;
        int position;
        int expected;
    };
    // The text is matched first, then the old position if it is still in range, and otherwise the
    // first item.
    const Case cases[] = {
        {"C", 0, 2},  // the same drive, wherever it moved
        {"X", 1, 1},  // gone: the same position
        {"X", 5, 0},  // gone and the position too: the first
        {"X", -1, 0}, // nothing was selected
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReselectItem(items, c.text, c.position), c.expected) << c.text << " " << c.position;
    }
    // With no items there is nothing to select, and the result is -1.
    EXPECT_EQ(ReselectItem({}, "A", 0), -1);
}

} // namespace
