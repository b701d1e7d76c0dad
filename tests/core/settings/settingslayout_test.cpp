// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settingslayout.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The store's layout as users and older files know it: key, value name, and
// the default (a number, or a text for the two templates).
struct Expected {
    const char* key;
    const char* name;
    // This is the default for numeric places and is unused when text is set.
    std::uint32_t number;
    // This is the default for the two template places and is null for every numeric one.
    const char* text;
};

// The order matters, because the test compares this table with SettingsLayout index by index.
constexpr Expected kExpected[] = {
    {"Settings/Application", "LogicalDrives", 1, nullptr},
    {"Settings/Application", "PhysicalDrives", 1, nullptr},
    {"Settings/Application", "LogicalDrivesTags", 0, "#DRIVETYPE# [#DRIVELETTER#]"},
    {"Settings/Application", "PhysicalDrivesTags", 0, "#DRIVETYPE# [#DRIVELETTERS#] [#DRIVESIZE#]"},
    {"Settings/Application", "CheckUpdates", 1, nullptr},
    {"Settings/Application", "GridlinesList", 0, nullptr},
    {"Settings/Application", "PlaySound", 1, nullptr},
    {"Settings/Application", "AlphaBlending", 0, nullptr},
    {"Settings/Application", "TooltipDelay", 500, nullptr},
    {"Settings/File Association", "ContextMenus", 1, nullptr},
    {"Settings/Compression", "CompressionMethod", 1, nullptr},
    {"Settings/Confirmation", "ConfirmWrite", 1, nullptr},
    {"Settings/Confirmation", "WarnDriveType", 1, nullptr},
    {"Settings/Confirmation", "WarnSectors", 0, nullptr},
    {"Settings/Disk Access", "IgnoreUnusedSpaceReadDisk", 0, nullptr},
    {"Settings/Disk Access", "IgnoreUnusedSpaceWriteDisk", 0, nullptr},
    {"Settings/Disk Access", "ReadBadSectors", 1, nullptr},
    {"Settings/Disk Access", "RetryCount", 3, nullptr},
    {"Settings/Disk Access", "ProtectCDrive", 1, nullptr},
    {"Settings/Disk Access", "VerifyWriteDisk", 1, nullptr},
    {"Settings/Floppy Disk", "FloppyVerifyWrite", 0, nullptr},
    {"Settings/Floppy Disk", "FloppyFormatDisk", 0, nullptr},
    {"Settings/Floppy Disk", "FloppyRecreateBad", 0, nullptr},
    {"Settings/Floppy Disk", "FloppyScanMedia", 0, nullptr},
};

// For each place, the test checks the key, the value name, which kind of member the place points
// to, and the default a fresh CSettings holds there.
TEST(SettingsLayoutTest, KeysNamesTypesAndDefaults) {
    const auto layout = SettingsLayout();
    ASSERT_EQ(layout.size(), std::size(kExpected));
    const CSettings defaults;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const SettingPlace& place = layout[i];
        const Expected& expected = kExpected[i];
        EXPECT_STREQ(place.key, expected.key) << i;
        EXPECT_STREQ(place.name, expected.name) << i;
        // Every place points at exactly one member, a number or a text, never both and never
        // neither.
        EXPECT_NE(place.number == nullptr, place.text == nullptr) << expected.name;
        if (expected.text) {
            ASSERT_NE(place.text, nullptr) << expected.name;
            EXPECT_EQ(defaults.*place.text, expected.text);
        } else {
            ASSERT_NE(place.number, nullptr) << expected.name;
            EXPECT_EQ(defaults.*place.number, expected.number) << expected.name;
        }
    }
    // LastFileExt has a default of 1 but no place in the layout.
    EXPECT_EQ(defaults.LastFileExt, 1u);
}

TEST(SettingsLayoutTest, EveryFieldHasOnePlace) {
    // Writing a distinct number into each place must reach a distinct field.
    CSettings settings;
    // The values 100 and up stay apart from the defaults in the table, which are 0, 1, 3 and 500.
    std::uint32_t next = 100;
    for (const SettingPlace& place : SettingsLayout()) {
        if (place.number) {
            settings.*place.number = next++;
        } else {
            // Text places get the number as a decimal string, so they share the same sequence as
            // the numeric places.
            settings.*place.text = std::to_string(next++);
        }
    }
    // If two places shared one member, the later write would overwrite the earlier one, and the
    // check for the earlier place would fail here.
    next = 100;
    for (const SettingPlace& place : SettingsLayout()) {
        if (place.number) {
            EXPECT_EQ(settings.*place.number, next++) << place.name;
        } else {
            EXPECT_EQ(settings.*place.text, std::to_string(next++)) << place.name;
        }
    }
}

} // namespace
