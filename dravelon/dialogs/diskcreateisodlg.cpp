// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/diskcreateisodlg.h"

#include "core/drive/drivetext.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/ui/programicons.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

// The drives are moved in and kept. Each combo item's data is the drive's position in m_drives,
// which SaveAs uses to map the selection back to a drive.
CDiskCreateIsoDlg::CDiskCreateIsoDlg(DriveList drives, const std::string& logicalTemplate, Save save,
                                     QWidget* parent)
    : CMyDialog(parent), m_drives(std::move(drives)), m_save(std::move(save)) {
    setObjectName(ControlName(269));
    setWindowTitle(QStringLiteral("Create ISO From CD/DVD"));

    auto* group = new QGroupBox(QStringLiteral("Settings"), this);
    m_list = Numbered(new CMyComboBoxEx(group), 1111);
    // Each item's icon is picked from this list by the drive's DRIVETYPEICON value.
    m_list->SetImageList(ProgramIcons::DriveTypeIcons());
    m_list->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    for (std::size_t i = 0; i < m_drives.size(); ++i) {
        const CDiskDrive& drive = m_drives[i];
        m_list->AddItem(QString::fromStdString(DriveDisplayText(drive, logicalTemplate)),
                        static_cast<int>(drive.Info().DRIVETYPEICON), 0, static_cast<std::uint32_t>(i));
    }
    // The first drive is selected. With no drives the index is -1, and SaveAs then does nothing.
    m_list->setCurrentIndex(m_list->count() > 0 ? 0 : -1);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Disk Drive:"), group), 0, 0);
    grid->addWidget(m_list, 0, 1);
    grid->setColumnStretch(1, 1);

    auto* saveAs = Numbered(new QPushButton(QStringLiteral("Save As..."), this), 1);
    // "Save As..." is the default button, so Enter starts the save.
    saveAs->setDefault(true);
    auto* cancel = Numbered(new QPushButton(QStringLiteral("Cancel"), this), 2);
    connect(saveAs, &QPushButton::clicked, this, &CDiskCreateIsoDlg::SaveAs);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveAs);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // This is the default chooser, which tests may replace. It returns the first selected path, or
    // an empty string when the user cancels.
    chooseFile = [this] {
        QFileDialog dialog(this, QStringLiteral("Save ISO File"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("ISO File (*.iso)"));
        dialog.setDefaultSuffix(QStringLiteral("iso"));
        // The task asks before it replaces a file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front()
                   : QString();
    };
}

// Works in order: selected drive, then file, then save. The method returns and leaves the dialog
// open when there is no selection, no file, or a refused save. Any other outcome closes the
// dialog.
void CDiskCreateIsoDlg::SaveAs() {
    const int index = m_list->currentIndex();
    if (index < 0) {
        return;
    }
    const QString path = chooseFile();
    if (path.isEmpty()) {
        return;
    }
    // The drive is found through the item's stored position, not through the combo row itself.
    if (m_save(m_drives[m_list->Data(index)], path.toStdString()) == TaskOutcome::Refused) {
        return;
    }
    accept();
}
