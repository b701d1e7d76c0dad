// SPDX-License-Identifier: GPL-3.0-or-later
// window_read_driver DEVICE OUTPUT: reads DEVICE into the image file OUTPUT
// through the main window, as a user does (the drive chosen in the Read panel,
// the name typed, Read Disk pressed), on the offscreen platform, and prints the
// seconds from the press to the end of the operation. Exit code 0 when the
// operation completed. The settings come from the user's store
// (XDG_CONFIG_HOME), as for the program.
#include "core/bzip2/parallelcompressor.h"
#include "core/errors/stringtable.h"
#include "core/settings/settings.h"
#include "dravelon/settings/settingsstore.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/mybutton.h"
#include "dravelon/ui/mycombobox.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/window/dravelondlg.h"
#include "platform/linux/linuxdevicesystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_read_driver DEVICE OUTPUT\n");
        return 2;
    }
    std::setlocale(LC_ALL, "");
    CStringTable::Install(DravelonStringTable());
    InstallParallelBzip2Compressor();
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    CSettings settings;
    LoadSettings(settings);
    platform::LinuxDeviceSystem devices;
    CDravelonDlg window(settings, devices, nullptr, nullptr);
    window.show();

    auto* drives = FindControl<CMyComboBoxEx>(window, 1072);
    const QString device = QString::fromLocal8Bit(argv[1]) + QLatin1Char(' ');
    int index = -1;
    for (int i = 0; i < drives->count(); ++i) {
        if (drives->itemText(i).startsWith(device)) {
            index = i;
        }
    }
    if (index < 0) {
        std::fprintf(stderr, "%s is not in the drive list\n", argv[1]);
        return 2;
    }
    drives->setCurrentIndex(index);
    FindControl<CMyComboBox>(window, 1225)->setEditText(QString::fromLocal8Bit(argv[2]));

    // Whatever the window asks is answered as a user who wants the image does.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "answered: %s\n", box->text().toLocal8Bit().constData());
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes != nullptr ? yes : box->button(QMessageBox::Ok))->click();
        }
    });
    answer.start(50);

    int result = 0;
    QObject::connect(&window, &CDravelonDlg::OperationFinished, [&](int code) { result = code; });
    QElapsedTimer clock;
    clock.start();
    // The operation runs, with its progress dialog, before the press returns.
    FindControl<CMyButton>(window, 1016)->click();
    std::printf("%.3f\n", static_cast<double>(clock.nsecsElapsed()) / 1e9);
    return result == 1 ? 0 : 1;
}
