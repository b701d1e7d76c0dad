// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window keeps in the settings store: its file-name histories,
// its placement, and the version that went through its first start.
#include "dravelon/settings/filehistory.h"
#include "dravelon/settings/firstrun.h"
#include "dravelon/settings/placementstore.h"
#include "privateconfig.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

constexpr const char* kKey = "Settings/Read Image File";
constexpr const char* kPrefix = "Read Image File";

// The store read directly, without the code under test.
QVariant Stored(const QString& key) {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "Kelvane Software", "Dravelon");
    return store.value(key);
}

class WindowStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ClearStore(); }
};

TEST_F(WindowStoreTest, AHistoryEndsAtItsEmptyMarker) {
    SaveFileHistory(kKey, kPrefix, {"/a.ifc", "/b.ifc", "/c.ifc", "/d.ifc"});
    SaveFileHistory(kKey, kPrefix, {"/x.ifc", "/y.ifc"});
    EXPECT_EQ(Stored("Settings/Read Image File/Read Image File0").toString(), "/x.ifc");
    EXPECT_EQ(Stored("Settings/Read Image File/Read Image File2").toString(), "");
    // The older values behind the marker stay but are never read.
    EXPECT_EQ(Stored("Settings/Read Image File/Read Image File3").toString(), "/d.ifc");
    EXPECT_EQ(LoadFileHistory(kKey, kPrefix), (std::vector<std::string>{"/x.ifc", "/y.ifc"}));
    EXPECT_TRUE(LoadFileHistory("Settings/Write Image File", "Write Image File").empty());
}

TEST_F(WindowStoreTest, AtMostFiveHundredNamesAreLoaded) {
    std::vector<std::string> names;
    for (int i = 0; i < 510; ++i) {
        names.push_back("/images/" + std::to_string(i) + ".ifc");
    }
    SaveFileHistory(kKey, kPrefix, names);
    const std::vector<std::string> loaded = LoadFileHistory(kKey, kPrefix);
    ASSERT_EQ(loaded.size(), kMaxHistoryEntries);
    EXPECT_EQ(loaded.back(), "/images/499.ifc");
}

TEST_F(WindowStoreTest, PlacementKeepsWhatWasAskedFor) {
    SavePlacement("Init", WindowPlacement{120, 80, 640, 480}, true, false);
    EXPECT_EQ(Stored("Init/HorizPos").toUInt(), 120u);
    EXPECT_EQ(Stored("Init/VertPos").toUInt(), 80u);
    EXPECT_FALSE(Stored("Init/HorizSize").isValid());
    EXPECT_EQ(LoadPlacement("Init"), (WindowPlacement{120, 80, 0, 0}));

    SavePlacement("Settings/Check For Updates", WindowPlacement{5, 6, 700, 500}, true, true);
    EXPECT_EQ(LoadPlacement("Settings/Check For Updates"), (WindowPlacement{5, 6, 700, 500}));
    // A minimised window has no placement: the stored one stays.
    SavePlacement("Init", WindowPlacement(), true, true);
    EXPECT_EQ(LoadPlacement("Init"), (WindowPlacement{120, 80, 0, 0}));
    EXPECT_EQ(LoadPlacement("Nothing/Here"), WindowPlacement());
}

TEST_F(WindowStoreTest, EachVersionHasOneFirstStart) {
    EXPECT_TRUE(IsFirstRunOf("0.1.0"));
    RecordFirstRun("0.1.0");
    EXPECT_EQ(Stored("Info/Version").toString(), "0.1.0");
    EXPECT_FALSE(IsFirstRunOf("0.1.0"));
    // Any other version, older or newer, goes through its own.
    EXPECT_TRUE(IsFirstRunOf("0.2.0"));
    EXPECT_TRUE(IsFirstRunOf("0.0.9"));
}

} // namespace
