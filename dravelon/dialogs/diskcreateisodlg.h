// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/diskdrive.h"
#include "core/tasks/taskoutcome.h"
#include "dravelon/ui/mydialog.h"

#include <QString>

#include <functional>
#include <string>

class CMyComboBoxEx;

// "Create ISO From CD/DVD": choose a CD/DVD drive, then "Save As..." asks for
// the file and hands both to `save`. The dialog closes once a save was tried,
// and stays open when the file dialog was cancelled or the save refused.
class CDiskCreateIsoDlg final : public CMyDialog {
    Q_OBJECT

public:
    using Save = std::function<TaskOutcome(const CDiskDrive& drive, const std::string& path)>;

    // `drives` are the CD/DVD drives found (at least one).
    CDiskCreateIsoDlg(DriveList drives, const std::string& logicalTemplate, Save save,
                      QWidget* parent = nullptr);

    CMyComboBoxEx* Drives() const { return m_list; }

    // Asks for the file to save to; empty when cancelled. Tests replace it.
    std::function<QString()> chooseFile;

private:
    void SaveAs();

    DriveList m_drives;
    Save m_save;
    CMyComboBoxEx* m_list;
};
