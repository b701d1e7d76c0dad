// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/drivelistitems.h"
#include "core/tasks/taskoutcome.h"
#include "dravelon/ui/mydialog.h"

#include <functional>

class CMyComboBoxEx;
class CSettings;
class QCheckBox;

// "Erase Disk Surface": choose a drive and one pass of zeros or the secure
// four passes. OK hands the choice to `erase`; the dialog closes unless the
// erase was refused before it started (answered No, or a drive it may not
// touch), so that another drive can be chosen.
class CDiskEraseSurfaceDlg final : public CMyDialog {
    Q_OBJECT

public:
    using Erase = std::function<TaskOutcome(const CDiskDrive& drive, bool secure)>;

    CDiskEraseSurfaceDlg(const DriveLists& lists, const CSettings& settings, Erase erase,
                         QWidget* parent = nullptr);

    CMyComboBoxEx* Drives() const { return m_drives; }
    QCheckBox* Secure() const { return m_secure; }

public slots:
    void accept() override;

private:
    const DriveLists& m_lists;
    Erase m_erase;
    CMyComboBoxEx* m_drives;
    QCheckBox* m_secure;
};
