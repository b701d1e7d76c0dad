// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/mydialog.h"

class CDiskDrive;

// "Logical Disk Information": a volume's type, sectors, size, label, serial
// number, free space, file system and active flag.
class CDiskInfoLogicalDlg final : public CMyDialog {
    Q_OBJECT

public:
    // `drive` has just been refreshed; `displayText` is how the lists show it.
    CDiskInfoLogicalDlg(const CDiskDrive& drive, const QString& displayText, QWidget* parent = nullptr);
};
