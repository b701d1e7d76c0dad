// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/diskerasesurfacedlg.h"

#include "dravelon/ui/controlid.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/ui/programicons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

// m_lists is kept as a reference, so the caller's lists must outlive the dialog. The combo items
// come from MakeDriveListItems, and their data is resolved back to a drive in accept().
CDiskEraseSurfaceDlg::CDiskEraseSurfaceDlg(const DriveLists& lists, const CSettings& settings, Erase erase,
                                           QWidget* parent)
    : CMyDialog(parent), m_lists(lists), m_erase(std::move(erase)) {
    setObjectName(ControlName(227));
    setWindowTitle(QStringLiteral("Erase Disk Surface"));

    auto* group = new QGroupBox(QStringLiteral("Settings"), this);
    m_drives = Numbered(new CMyComboBoxEx(group), 1111);
    m_drives->SetImageList(ProgramIcons::DriveTypeIcons());
    m_drives->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    for (const DriveListItem& item : MakeDriveListItems(lists, settings)) {
        m_drives->AddItem(QString::fromStdString(item.text), static_cast<int>(item.image), item.indent,
                          item.data);
    }
    // The first item is selected, or none when the list is empty.
    m_drives->setCurrentIndex(m_drives->count() > 0 ? 0 : -1);
    m_secure = Numbered(new QCheckBox(QStringLiteral("Secure erase (DoD 5220.22-M)"), group), 1107);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Disk Drive:"), group), 0, 0);
    grid->addWidget(m_drives, 0, 1);
    grid->addWidget(m_secure, 1, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK is disabled when no drive is listed, so accept() is not reached through OK with an empty
    // list.
    Numbered(buttons->button(QDialogButtonBox::Ok), 1)->setEnabled(m_drives->count() > 0);
    Numbered(buttons->button(QDialogButtonBox::Cancel), 2);
    // The button box goes to this class's own accept(), not QDialog's, so the erase runs before
    // the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDiskEraseSurfaceDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Returns without closing when nothing is selected or the item's data does not resolve to a drive.
// It also stays open when the erase reports Refused, so another drive can be chosen.
void CDiskEraseSurfaceDlg::accept() {
    const int index = m_drives->currentIndex();
    const CDiskDrive* drive = index >= 0 ? DriveOfItem(m_lists, m_drives->Data(index)) : nullptr;
    if (drive == nullptr) {
        return;
    }
    if (m_erase(*drive, m_secure->isChecked()) == TaskOutcome::Refused) {
        return;
    }
    // Only after an erase that was not refused does the base accept() close the dialog.
    CMyDialog::accept();
}
