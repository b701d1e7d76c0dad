// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/bootdisk/registryhistorystore.h"

#include "../settings/privateconfig.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

// ClearStore removes entries from earlier runs, so the first Load finds none. Entries saved one
// after another land under the prefix's key with suffixes 0 and 1. Key 2 reads back as an empty
// string, and a fresh store loads both entries in their order.
TEST(RegistryHistoryStore, BootFilesHistoryUnderTheWizardsKey) {
    ClearStore();
    {
        RegistryHistoryStore store;
        FolderHistory history(kBootFilesHistoryPrefix);
        history.Load(store);
        EXPECT_TRUE(history.Entries().empty());
        history.Save(store, "/media/dos");
        history.Save(store, "/srv/nt files");
    }
    QSettings qt(QSettings::IniFormat, QSettings::UserScope, "Kelvane Software", "Dravelon");
    qt.beginGroup("Settings/Boot Disk Wizard/Boot Files Path");
    EXPECT_EQ(qt.value("Boot Files Path0").toString().toStdString(), "/media/dos");
    EXPECT_EQ(qt.value("Boot Files Path1").toString().toStdString(), "/srv/nt files");
    EXPECT_EQ(qt.value("Boot Files Path2").toString().toStdString(), "");
    qt.endGroup();

    RegistryHistoryStore again;
    FolderHistory loaded(kBootFilesHistoryPrefix);
    loaded.Load(again);
    EXPECT_EQ(loaded.Entries(), (std::vector<std::string>{"/media/dos", "/srv/nt files"}));
}

} // namespace
