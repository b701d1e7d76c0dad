// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/settings/settingsstore.h"

#include "core/settings/settings.h"
#include "core/settings/settingslayout.h"
#include "privateconfig.h"
#include "support/tempdir.h"

#include <QSettings>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    // Each test starts from an empty store, so values saved by one test cannot decide the outcome
    // of the next.
    void SetUp() override { ClearStore(); }
};

// Every field set to a value that differs from its default and from the others.
CSettings Changed() {
    CSettings settings;
    // Each field takes the next number in layout order: numeric fields get 7, 8, 9 and so on, and
    // text fields get "#DRIVESIZE# " followed by their number, so no two fields hold the same
    // value.
    std::uint32_t next = 7;
    for (const SettingPlace& place : SettingsLayout()) {
        // A place whose number pointer is null is treated as a text field, so exactly one of the
        // two member pointers is used per place.
        if (place.number) {
            settings.*place.number = next++;
        } else {
            settings.*place.text = "#DRIVESIZE# " + std::to_string(next++);
        }
    }
    return settings;
}

void ExpectSameSettings(const CSettings& actual, const CSettings& expected) {
    for (const SettingPlace& place : SettingsLayout()) {
        if (place.number) {
            // The field's name is streamed into the failure, so a mismatch says which setting
            // differs.
            EXPECT_EQ(actual.*place.number, expected.*place.number) << place.name;
        } else {
            EXPECT_EQ(actual.*place.text, expected.*place.text) << place.name;
        }
    }
}

TEST_F(SettingsStoreTest, TheStoreLivesInThePrivateConfigFolder) {
    // Comparing the C string with the std::string compares contents, so this checks that the
    // variable holds the path made at start-up.
    EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), PrivateConfigHome());
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "Kelvane Software", "Dravelon");
    // With the INI format and user scope, Qt places the file under XDG_CONFIG_HOME, then the
    // organisation folder, then the application name with .ini, which is the path StoreFile
    // builds.
    EXPECT_EQ(store.fileName().toStdString(), StoreFile());
}

TEST_F(SettingsStoreTest, NothingStoredGivesEveryDefault) {
    // Starting from changed values makes this check meaningful: a load that skipped missing keys
    // would leave them changed and fail the comparison with the defaults.
    CSettings settings = Changed();
    LoadSettings(settings);
    ExpectSameSettings(settings, CSettings());
}

TEST_F(SettingsStoreTest, SavedValuesReadBack) {
    const CSettings saved = Changed();
    SaveSettings(saved);
    CSettings loaded;
    LoadSettings(loaded);
    ExpectSameSettings(loaded, saved);

    // The file holds them under the documented names.
    const std::vector<std::uint8_t> bytes = ReadWholeFile(StoreFile());
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("[Settings]"), std::string::npos) << text;
    // RetryCount is a numeric field, so Changed gave it a number that the text must contain
    // exactly after the equals sign.
    EXPECT_NE(text.find("RetryCount=" + std::to_string(saved.RetryCount)), std::string::npos) << text;
    EXPECT_NE(text.find("LogicalDrivesTags="), std::string::npos) << text;
}

TEST_F(SettingsStoreTest, LongTemplateIsReadCompletely) {
    CSettings saved;
    saved.PhysicalDrivesTags.clear();
    // The repeated piece is 30 characters, so the loop stops after 100 copies at exactly 3000
    // characters.
    while (saved.PhysicalDrivesTags.size() < 3000) {
        saved.PhysicalDrivesTags += "#DRIVETYPE# [#DRIVELETTERS#]; ";
    }
    SaveSettings(saved);
    CSettings loaded;
    LoadSettings(loaded);
    EXPECT_EQ(loaded.PhysicalDrivesTags, saved.PhysicalDrivesTags);
}

TEST_F(SettingsStoreTest, UnreadableValuesGetTheirDefaults) {
    {
        // What a hand-edited file may hold, written through Qt directly.
        QSettings store(QSettings::IniFormat, QSettings::UserScope, "Kelvane Software", "Dravelon");
        // Each key is group, subgroup and name. Each value is something the loader must cope with:
        // letters, a negative number, 4294967296 (one past the largest 32-bit value), a plain zero
        // and a zero padded with blanks.
        store.setValue("Settings/Disk Access/RetryCount", "abc");
        store.setValue("Settings/Disk Access/ProtectCDrive", "-1");
        store.setValue("Settings/Application/TooltipDelay", "4294967296");
        store.setValue("Settings/Application/PlaySound", "0");
        store.setValue("Settings/Compression/CompressionMethod", " 0 ");
    }
    CSettings settings;
    LoadSettings(settings);
    // RetryCount, ProtectCDrive and TooltipDelay fall back to 3, 1 and 500, while PlaySound keeps
    // its readable 0, so the fallback is decided per value and not for the whole file.
    EXPECT_EQ(settings.RetryCount, 3u);
    EXPECT_EQ(settings.ProtectCDrive, 1u);
    EXPECT_EQ(settings.TooltipDelay, 500u);
    EXPECT_EQ(settings.PlaySound, 0u);
    EXPECT_EQ(settings.CompressionMethod, 0u);
}

TEST_F(SettingsStoreTest, LastSaveFilterIsKeptApart) {
    CSettings settings;
    LoadLastFileExt(settings);
    // With nothing stored, the filter index loads as 1.
    EXPECT_EQ(settings.LastFileExt, 1u);
    settings.LastFileExt = 3;
    SaveLastFileExt(settings);
    CSettings loaded;
    LoadLastFileExt(loaded);
    EXPECT_EQ(loaded.LastFileExt, 3u);
    // The user settings are not touched by it.
    LoadSettings(loaded);
    // Loading the user settings afterwards must still give every default, so saving the filter
    // leaves the user settings untouched.
    ExpectSameSettings(loaded, CSettings());
}

} // namespace
