// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/settings/myregistry.h"

#include "privateconfig.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

class MyRegistryTest : public ::testing::Test {
protected:
    // Each test starts from an emptied store, so none sees values another left behind.
    void SetUp() override { ClearStore(); }

    // A value as Qt itself sees it.
    static QVariant Stored(const char* key) {
        // Opens the same INI store directly through Qt, bypassing CMyRegistry, to see exactly what
        // was written and under which path.
        QSettings store(QSettings::IniFormat, QSettings::UserScope, "Kelvane Software", "Dravelon");
        return store.value(key);
    }
};

TEST_F(MyRegistryTest, KeyPaths) {
    struct Case {
        const char* given;
        const char* expected;
    };
    // Backslashes become slashes, leading, trailing and doubled separators go, and the
    // Software\organization\application prefix is stripped; the prefix alone leaves the empty
    // root.
    const Case cases[] = {
        {"Settings\\Application", "Settings/Application"},
        {"Settings/Disk Access", "Settings/Disk Access"},
        {"\\Settings\\\\Floppy Disk\\", "Settings/Floppy Disk"},
        {"Software\\Kelvane Software\\Dravelon\\Settings\\Read Image File", "Settings/Read Image File"},
        {"Software\\Kelvane Software\\Dravelon", ""},
        {"Info", "Info"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMyRegistry::NormalizeKey(c.given), c.expected) << c.given;
    }
}

TEST_F(MyRegistryTest, CreateWriteReadAndOpen) {
    CMyRegistry registry;
    // Opening a key that does not exist fails and leaves the registry closed.
    EXPECT_EQ(registry.OpenKey("Settings\\%s", "Read Image File"), CMyRegistry::kNotFound);
    EXPECT_FALSE(registry.IsOpen());
    // The path takes printf-style arguments and is normalized after formatting, so the key is
    // stored under Settings/Read Image File.
    EXPECT_EQ(
        registry.CreateKey("Software\\%s\\%s\\Settings\\Read Image File", "Kelvane Software", "Dravelon"),
        CMyRegistry::kSuccess);
    EXPECT_EQ(registry.WriteString("Read Image File0", "/home/user/a.ifc"), CMyRegistry::kSuccess);
    // 4000000000 is above the signed 32-bit maximum and must come back unchanged.
    EXPECT_EQ(registry.WriteDword("Count", 4000000000u), CMyRegistry::kSuccess);
    EXPECT_EQ(registry.CloseKey(), CMyRegistry::kSuccess);

    EXPECT_EQ(Stored("Settings/Read Image File/Read Image File0").toString().toStdString(),
              "/home/user/a.ifc");

    EXPECT_EQ(registry.OpenKey("Settings/Read Image File"), CMyRegistry::kSuccess);
    std::string text;
    EXPECT_EQ(registry.ReadString("Read Image File0", text, "x"), CMyRegistry::kSuccess);
    EXPECT_EQ(text, "/home/user/a.ifc");
    // A missing value puts the default into the out parameter and reports kNotFound.
    EXPECT_EQ(registry.ReadString("Read Image File1", text, "none"), CMyRegistry::kNotFound);
    EXPECT_EQ(text, "none");
    std::uint32_t number = 0;
    EXPECT_EQ(registry.ReadDword("Count", number, 1), CMyRegistry::kSuccess);
    EXPECT_EQ(number, 4000000000u);
    // A string value read as a number gives kInvalidData and the default, and LastResult keeps
    // that code.
    EXPECT_EQ(registry.ReadDword("Read Image File0", number, 9), CMyRegistry::kInvalidData);
    EXPECT_EQ(number, 9u);
    EXPECT_EQ(registry.LastResult(), CMyRegistry::kInvalidData);
}

TEST_F(MyRegistryTest, ClosedRegistryReadsDefaults) {
    CMyRegistry registry;
    std::uint32_t number = 0;
    // With no key open a read fails but still hands back the default, and a write fails.
    EXPECT_NE(registry.ReadDword("PlaySound", number, 1), CMyRegistry::kSuccess);
    EXPECT_EQ(number, 1u);
    EXPECT_NE(registry.WriteDword("PlaySound", 0), CMyRegistry::kSuccess);
}

TEST_F(MyRegistryTest, ReadOnlyAccessWritesNothing) {
    CMyRegistry registry;
    registry.SetAccess(CMyRegistry::Access::ReadOnly);
    // Its result goes unchecked; only the writes must be refused and leave nothing in the store.
    registry.CreateKey("Info");
    EXPECT_EQ(registry.WriteDword("LastFileExt", 2), CMyRegistry::kAccessDenied);
    EXPECT_EQ(registry.WriteString("Version", "1.3.1"), CMyRegistry::kAccessDenied);
    registry.CloseKey();
    EXPECT_FALSE(Stored("Info/LastFileExt").isValid());
}

TEST_F(MyRegistryTest, DeleteValueAndKeyTree) {
    {
        CMyRegistry registry;
        registry.CreateKey("Settings/Boot Disk Wizard");
        registry.WriteString("Boot Files Path", "value");
        // A value name with a slash is stored under a sub-key named like the value above.
        registry.WriteString("Boot Files Path/Boot Files Path0", "/media/boot");
        registry.WriteDword("Other", 1);
        registry.CloseKey();
    }
    CMyRegistry registry;
    registry.CreateKey("Settings/Boot Disk Wizard");
    EXPECT_EQ(registry.DeleteValue("Missing"), CMyRegistry::kNotFound);
    // The value and the sub-key of the same name go together.
    EXPECT_EQ(registry.DeleteValue("Boot Files Path"), CMyRegistry::kSuccess);
    registry.CloseKey();
    EXPECT_FALSE(Stored("Settings/Boot Disk Wizard/Boot Files Path").isValid());
    EXPECT_FALSE(Stored("Settings/Boot Disk Wizard/Boot Files Path/Boot Files Path0").isValid());
    EXPECT_TRUE(Stored("Settings/Boot Disk Wizard/Other").isValid());

    // An empty path is refused with kBadKey and deletes nothing.
    EXPECT_EQ(registry.DeleteKeyTree(""), CMyRegistry::kBadKey);
    EXPECT_TRUE(Stored("Settings/Boot Disk Wizard/Other").isValid());
    EXPECT_EQ(registry.DeleteKeyTree("Settings\\Nothing"), CMyRegistry::kNotFound);
    // Deleting works after CloseKey and removes everything below Settings.
    EXPECT_EQ(registry.DeleteKeyTree("Settings"), CMyRegistry::kSuccess);
    EXPECT_FALSE(Stored("Settings/Boot Disk Wizard/Other").isValid());
}

} // namespace
