// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/picturefiledialog.h"

#include <QFileDialog>

// Modal; only an existing file can be chosen. The result is the first selected path, or nothing
// when the dialog is cancelled or returns no selection.
std::optional<QString> ChoosePictureFile(QWidget* page) {
    QFileDialog dialog(page, QStringLiteral("Open Picture File"));
    dialog.setObjectName(QStringLiteral("PictureFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({QStringLiteral("Picture Files (*.bmp *.jpg *.png)"),
                           QStringLiteral("BMP Files (*.bmp)"), QStringLiteral("JPG Files (*.jpg)"),
                           QStringLiteral("PNG Files (*.png)")});
    // "bmp" is appended by the dialog when a typed name has no suffix.
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}
