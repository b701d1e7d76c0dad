// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// The folder chooser: the desktop's folder dialog, opening at a given folder.
class CDirDialog {
public:
    // The chosen folder, or an empty text when the user cancelled.
    static QString Choose(QWidget* parent, const QString& title, const QString& startFolder);

    // The folder the dialog opens at: a trailing "/" is removed, except from
    // the root folder itself.
    static QString StartFolder(const QString& folder);
};
