// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/bootwizard/bootdiskdlg.h"

#include "core/bootdisk/bootdiskwizard.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/ui/programicons.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QVBoxLayout>

CBootDiskDlg::CBootDiskDlg(BootDiskWizard& wizard, UserInterface& ui, const DriveList& physical,
                           QWidget* parent)
    : CBootWizardPage(wizard, ui, QStringLiteral("Step 1 of 3"),
                      QStringLiteral("Select the USB Flash Drive."), parent),
      m_physical(physical) {
    // A single-shot timer that is restarted on each change gives one refill per burst: changes 50
    // ms apart refill once, kRefreshDelayMs after the last.
    setObjectName(ControlName(249));
    auto* text =
        new QLabel(QStringLiteral("Select the USB Flash Drive where the partition you wish to make "
                                  "bootable will be created. Please note that some drives might not be "
                                  "bootable because of hardware limitations."),
                   this);
    text->setWordWrap(true);
    m_drives = Numbered(new CMyComboBoxEx(this), 1111);
    m_drives->SetImageList(ProgramIcons::DriveTypeIcons());
    Body()->addWidget(text);
    Body()->addSpacing(fontMetrics().height() / 2);
    Body()->addWidget(m_drives);
    Body()->addStretch(1);

    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshDelayMs);
    connect(&m_refresh, &QTimer::timeout, this, &CBootDiskDlg::FillList);
    // The first fill happens at once, before any device change.
    FillList();
}

void CBootDiskDlg::DeviceChanged() {
    // start() on a running timer restarts the delay.
    m_refresh.start();
}

void CBootDiskDlg::FillList() {
    // Stopping first lets a direct call cancel a refill still pending.
    m_refresh.stop();
    const DriveListFill fill =
        m_wizard.FillDriveList(m_physical, m_drives->currentText().toStdString(), m_drives->currentIndex());
    // An open list is closed and opened again, so that it shows the new entries.
    const bool open = m_drives->view()->isVisible();
    if (open) {
        m_drives->hidePopup();
    }
    m_drives->clear();
    for (const DriveListItem& item : fill.items) {
        m_drives->AddItem(QString::fromStdString(item.text), static_cast<int>(item.image), item.indent,
                          item.data);
    }
    // The selection comes from the wizard's fill; it may be -1, leaving nothing selected.
    m_drives->setCurrentIndex(fill.selected);
    if (open) {
        m_drives->showPopup();
    }
}

const CDiskDrive* CBootDiskDlg::SelectedDrive() const {
    const int index = m_drives->currentIndex();
    if (index < 0) {
        return nullptr;
    }
    // The main window may have listed its drives again since this list was
    // filled: the entry counts only while it still names the same drive.
    const std::uint32_t data = m_drives->Data(index);
    const std::string text = m_drives->itemText(index).toStdString();
    // The fresh list is built without selection hints only to compare entries; data and text must
    // both match.
    for (const DriveListItem& item : m_wizard.FillDriveList(m_physical, std::string(), -1).items) {
        if (item.data == data && item.text == text) {
            // The item data is the drive's index in the list with the physical flag bit set;
            // clearing the bit gives that index.
            return &m_physical[data & ~BootDiskWizard::kPhysicalItemFlag];
        }
    }
    return nullptr;
}

void CBootDiskDlg::Command(WizardCode code) {
    switch (code) {
    case WizardCode::Shown:
        // The list gets the focus each time the page is shown.
        m_drives->setFocus();
        break;
    case WizardCode::Next:
        // Its checks are the frame's.
        Answer(WizardCode::Next);
        break;
    default:
        // Every other code is handled by the base page.
        CBootWizardPage::Command(code);
    }
}
