// SPDX-License-Identifier: GPL-3.0-or-later
// Photographs the settings dialog (every page), the physical and logical disk
// information of a played disk, the bad sector list, the About box and the
// Commandline Help, for a look at how they are laid out (scripts/screenshots.sh
// runs it under Xvfb). The PNG files go into the folder given as the first
// argument; their paths are printed.

#include "core/frontend/badsectorlist.h"
#include "core/settings/settings.h"
#include "dravelon/dialogs/aboutdlg.h"
#include "dravelon/dialogs/badsectorsdlg.h"
#include "dravelon/dialogs/clihelpdlg.h"
#include "dravelon/dialogs/settingsdlg.h"
#include "dravelon/dialogs/settingspage.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/mybutton.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/window/dravelondlg.h"
#include "guitesting.h"
#include "platform/testing/testdevicesystem.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <QApplication>

#include <cstdio>

namespace {

class Camera {
public:
    explicit Camera(QString folder) : m_folder(std::move(folder)) {}

    void Take(QWidget& window, const QString& name) {
        if (!window.isVisible()) {
            window.show();
        }
        if (!QTest::qWaitForWindowExposed(&window)) {
            std::fprintf(stderr, "%s was not shown\n", qPrintable(name));
            m_ok = false;
            return;
        }
        QTest::qWait(300);
        const QString path = m_folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            m_ok = false;
            return;
        }
        std::printf("%s\n", qPrintable(path));
    }
    bool Ok() const { return m_ok; }

private:
    QString m_folder;
    bool m_ok = true;
};

// "Disk Access - Floppy Disk" -> "disk-access-floppy-disk"
QString Slug(const QString& title) {
    QString slug = title.toLower();
    slug.replace(QStringLiteral(" - "), QStringLiteral("-"));
    slug.replace(QLatin1Char(' '), QLatin1Char('-'));
    return slug;
}

void SettingsPages(Camera& camera) {
    CSettings settings;
    CSettingsDlg dialog(settings);
    dialog.show();
    for (CSettingsPage* page : dialog.Pages()) {
        dialog.SelectPage(*page);
        camera.Take(dialog, QStringLiteral("settings-") + Slug(dialog.Title(*page)));
    }
}

// The window's information button for the first two rows of its disk list:
// the disk, then its partition.
void DiskInformation(Camera& camera) {
    TempDir dir;
    platform::TestDeviceSystem system;
    constexpr std::uint64_t kSectors = 131072; // a 64 MiB stick
    DiskImage disk(kSectors);
    disk.Entry(0, 0, 0x80, 0x0C, 2048, kSectors - 2048);
    disk.Save(dir.File("stick.disk"));
    system.AddDisk("sdb", dir.File("stick.disk"));
    system.AddPartition("sdb", "sdb1", 2048, kSectors - 2048);
    CSettings settings;
    CDravelonDlg window(settings, system, nullptr, nullptr);
    window.show();
    auto* list = FindControl<CMyComboBoxEx>(window, 1072);
    for (int row : {0, 1}) {
        list->setCurrentIndex(row);
        BoxAnswerer boxes;
        boxes.dialogs = [&](QWidget& dialog) {
            camera.Take(dialog, row == 0 ? QStringLiteral("disk-info-physical")
                                         : QStringLiteral("disk-info-logical"));
            static_cast<QDialog&>(dialog).accept();
            return true;
        };
        QTest::mouseClick(FindControl<CMyButton>(window, 1191), Qt::LeftButton);
    }
}

int Photograph(const QString& folder) {
    Camera camera(folder);
    SettingsPages(camera);
    DiskInformation(camera);
    const BadSectorList bad({63, 64, 65, 2047, 90112, 1234567}, 512, 2015232);
    CBadSectorsDlg badSectors(bad);
    camera.Take(badSectors, QStringLiteral("bad-sectors"));
    CAboutDlg about;
    camera.Take(about, QStringLiteral("about"));
    CCLIHelpDlg help;
    camera.Take(help, QStringLiteral("commandline-help"));
    return camera.Ok() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    return RunGuiTest(argc, argv, [&](int count, char** values) {
        QApplication application(count, values);
        return Photograph(folder);
    });
}
