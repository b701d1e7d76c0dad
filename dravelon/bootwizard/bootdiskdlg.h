// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/diskdrive.h"
#include "dravelon/bootwizard/bootwizardpage.h"

#include <QTimer>

class CMyComboBoxEx;

// Step 1: the USB drive to make bootable, chosen from the USB drives of the
// main window's list of physical drives. The list is filled when the page is
// made and again kRefreshDelayMs after the last device change the frame
// passes on. The checks of its Next run in the frame.
class CBootDiskDlg final : public CBootWizardPage {
    Q_OBJECT

public:
    static constexpr int kRefreshDelayMs = 200;

    // `physical` is the main window's list, which outlives the page.
    CBootDiskDlg(BootDiskWizard& wizard, UserInterface& ui, const DriveList& physical, QWidget* parent);

    // A device came or went: the list is filled again kRefreshDelayMs later,
    // once for any number of changes in between.
    void DeviceChanged();
    bool RefreshPending() const { return m_refresh.isActive(); }

    // The drive of the selected entry; null when nothing is selected or the
    // entry no longer names a drive of the list.
    const CDiskDrive* SelectedDrive() const;

protected:
    void Command(WizardCode code) override;

private:
    void FillList();

    const DriveList& m_physical;
    CMyComboBoxEx* m_drives;
    QTimer m_refresh;
};
