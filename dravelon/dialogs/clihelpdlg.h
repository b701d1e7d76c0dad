// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/mydialog.h"

// "Commandline Help": the syntax of every command-line operation and the notes
// on drives, image kinds and the exit code.
class CCLIHelpDlg final : public CMyDialog {
    Q_OBJECT

public:
    explicit CCLIHelpDlg(QWidget* parent = nullptr);
};
