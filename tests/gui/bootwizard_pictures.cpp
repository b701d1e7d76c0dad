// SPDX-License-Identifier: GPL-3.0-or-later
// Photographs the three pages of the Boot Disk Wizard on played USB sticks,
// for a look at how they are laid out (scripts/screenshots.sh runs it under
// Xvfb): bootwizard-1.png, bootwizard-2.png, bootwizard-3.png in the folder
// given as the first argument.

#include "core/settings/settings.h"
#include "dravelon/bootwizard/bootdiskwizarddlg.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/mycombobox.h"
#include "guitesting.h"
#include "stickfixture.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>

namespace {

bool Save(QWidget& window, const QString& folder, int page) {
    QTest::qWait(300);
    const QString path = folder + QStringLiteral("/bootwizard-%1.png").arg(page);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

void Next(CBootDiskWizardDlg& wizard) {
    FindControl<QPushButton>(wizard, 1168)->click();
    QTRY_VERIFY(FindControl<QPushButton>(wizard, 1166)->isEnabled());
}

int Photograph(const QString& folder) {
    StickFixture sticks;
    sticks.AddStick("sdb", 2015232);
    sticks.AddStick("sdc", 12288);
    const DriveList physical = {sticks.Physical("sdb", 0), sticks.Physical("sdc", 1)};
    CSettings settings;
    CBootDiskWizardDlg wizard(settings, sticks.m_system, physical, nullptr);
    wizard.show();
    if (!QTest::qWaitForWindowExposed(&wizard)) {
        return 1;
    }
    bool saved = Save(wizard, folder, 1);
    Next(wizard);
    saved = Save(wizard, folder, 2) && saved;
    BoxAnswerer boxes{QMessageBox::Yes};
    Next(wizard);
    FindControl<CMyComboBox>(wizard, 1224)->setEditText(QStringLiteral("/media/boot-files/MS-DOS 7.1"));
    saved = Save(wizard, folder, 3) && saved;
    return saved && wizard.CurrentPage() == 2 ? 0 : 1;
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
