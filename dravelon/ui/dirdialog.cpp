// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/dirdialog.h"

#include <QFileDialog>

QString CDirDialog::StartFolder(const QString& folder) {
    QString start = folder;
    // Every trailing slash is removed but one character always stays: "/media/usb//" becomes
    // "/media/usb", while "/" stays "/" because its size is 1.
    while (start.size() > 1 && start.endsWith(QLatin1Char('/'))) {
        start.chop(1);
    }
    return start;
}

QString CDirDialog::Choose(QWidget* parent, const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, title, StartFolder(startFolder),
                                             QFileDialog::ShowDirsOnly);
}
