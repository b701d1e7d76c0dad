// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/diskdrive.h"
#include "dravelon/ui/mydialog.h"

class CMyComboBoxEx;
class QLabel;

// "Physical Disk Information": a whole disk's type, interface, model, serial
// number, sectors and sizes, and each partition's offset, length, file system
// and active flag.
class CDiskInfoPhysicalDlg final : public CMyDialog {
    Q_OBJECT

public:
    // `drive` has just been refreshed; `displayText` is how the lists show it.
    CDiskInfoPhysicalDlg(const CDiskDrive& drive, const QString& displayText, QWidget* parent = nullptr);

    CMyComboBoxEx* PartitionChooser() const { return m_partitions; }
    void ShowPartition(int index);

private:
    CDiskDrive m_drive;
    CMyComboBoxEx* m_partitions;
    QLabel* m_offset;
    QLabel* m_length;
    QLabel* m_fileSystem;
    QLabel* m_active;
};
