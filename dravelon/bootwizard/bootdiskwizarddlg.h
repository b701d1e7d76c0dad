// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/bootdisk/bootdiskwizard.h"
#include "dravelon/bootwizard/bootwizardpage.h"
#include "dravelon/bootwizard/bootwizardui.h"
#include "dravelon/ui/mydialog.h"

#include <array>
#include <functional>

class CBootDiskDlg;
class CBootFilesDlg;
class CBootPartitionDlg;
class CEndSound;
class CSettings;
class QPushButton;
class QStackedLayout;

namespace platform {
class DeviceSystem;
}

// The Boot Disk Wizard: three pages shown in turn above the buttons "< Back",
// "Next" (on the last page "Create") and "Cancel". It makes a USB drive of the
// main window's list of physical drives bootable. The pages and the frame
// talk through posted codes (WizardCode); the order of the pages, their
// checks and the disk work are the toolkit-free BootDiskWizard's.
class CBootDiskWizardDlg final : public CMyDialog {
    Q_OBJECT

public:
    // `physical` is the main window's list of physical drives; it outlives
    // the wizard and is listed again by the window as devices come and go.
    // `sound` may be null.
    CBootDiskWizardDlg(const CSettings& settings, platform::DeviceSystem& system, const DriveList& physical,
                       CEndSound* sound, QWidget* parent = nullptr);
    ~CBootDiskWizardDlg() override;

    // A device came or went (the main window passes the system's notices on).
    void DeviceChanged();

    int CurrentPage() const { return m_current; }
    CBootWizardPage* Page(int index) const { return m_pages[static_cast<std::size_t>(index)]; }
    BootDiskWizard& Wizard() { return m_wizard; }
    CBootWizardUi& Ui() { return m_ui; }

protected:
    void InitDialog() override;

private:
    void Pressed(WizardCode code);
    void PageAnswered(int code);
    void ShowPage(int index);
    void EnableButtons(bool enabled);

    const CSettings& m_settings;
    CBootWizardUi m_ui;
    BootDiskWizard m_wizard;
    CBootDiskDlg* m_drivePage;
    CBootPartitionDlg* m_partitionPage;
    CBootFilesDlg* m_filesPage;
    std::array<CBootWizardPage*, 3> m_pages{};
    QStackedLayout* m_stack;
    int m_current = -1;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_cancel;
};

// The menu command that opens the wizard.
inline constexpr int kCommandBootDiskWizard = 32790;

// The menu command "Boot Disk Wizard...": refuses with its message when the
// display of physical drives is off or no drive of `physical` is on a USB
// bus; otherwise runs the wizard modally over `parent`. `opened` (may be
// empty) is called with the wizard before it shows, to connect it to the
// window's device notices.
void RunBootDiskWizard(QWidget* parent, const CSettings& settings, platform::DeviceSystem& system,
                       const DriveList& physical, CEndSound* sound,
                       const std::function<void(CBootDiskWizardDlg*)>& opened = {});
