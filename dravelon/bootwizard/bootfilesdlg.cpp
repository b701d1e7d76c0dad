// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/bootwizard/bootfilesdlg.h"

#include "core/bootdisk/bootdiskwizard.h"
#include "dravelon/bootdisk/registryhistorystore.h"
#include "dravelon/bootwizard/bootwizardui.h"
#include "dravelon/settings/filehistory.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/dirdialog.h"
#include "dravelon/ui/mycombobox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Copies the saved folder strings into the combo box's list, keeping their order; an empty history
// gives an empty list.
QStringList ToQt(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) {
        list.append(QString::fromStdString(text));
    }
    return list;
}

// Turns the combo box's entries back into strings, in the same order, so SaveFileHistory stores
// what the box shows.
std::vector<std::string> FromQt(const QStringList& list) {
    std::vector<std::string> texts;
    for (const QString& text : list) {
        texts.push_back(text.toStdString());
    }
    return texts;
}

} // namespace

// m_boxes is the same object as the base's m_ui, held here as CBootWizardUi so Create can call
// SetDestroying on it.
CBootFilesDlg::CBootFilesDlg(BootDiskWizard& wizard, CBootWizardUi& ui, QWidget* parent)
    : CBootWizardPage(wizard, ui, QStringLiteral("Step 3 of 3"),
                      QStringLiteral("Select the location of the boot files."), parent),
      m_boxes(ui) {
    setObjectName(ControlName(250));
    auto* text =
        new QLabel(QStringLiteral("Enter the path to the location of the boot files. Supported versions "
                                  "are NT, MS-DOS and IBM PC-DOS. Please note that NT and IBM PC-DOS do "
                                  "not support the FAT32 file system."),
                   this);
    text->setWordWrap(true);
    m_folder = Numbered(new CMyComboBox(this), 1224);
    // The box starts with the folders saved by earlier Create calls under kBootFilesHistoryKey.
    m_folder->SetEntries(ToQt(LoadFileHistory(kBootFilesHistoryKey, kBootFilesHistoryPrefix)));
    m_folder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_browse = Numbered(new QPushButton(QStringLiteral("Browse..."), this), 1164);
    connect(m_browse, &QPushButton::clicked, this, &CBootFilesDlg::Browse);

    auto* row = new QHBoxLayout;
    // Stretch factor 1 gives the folder box all spare width in the row; the Browse button keeps
    // its own size.
    row->addWidget(m_folder, 1);
    row->addWidget(m_browse);
    Body()->addWidget(text);
    Body()->addSpacing(fontMetrics().height() / 2);
    Body()->addLayout(row);
    Body()->addStretch(1);
}

void CBootFilesDlg::Browse() {
    const QString folder = CDirDialog::Choose(this, QStringLiteral("Select Folder"), m_folder->currentText());
    // An empty result leaves the typed folder as it was.
    if (!folder.isEmpty()) {
        m_folder->setEditText(folder);
    }
}

// Shown puts the focus on the folder, Next makes the disk, and Back and Hidden go to the base
// class.
void CBootFilesDlg::Command(WizardCode code) {
    switch (code) {
    case WizardCode::Shown:
        m_folder->setFocus();
        break;
    case WizardCode::Next:
        Create();
        break;
    default:
        CBootWizardPage::Command(code);
    }
}

void CBootFilesDlg::Create() {
    const std::string folder = m_folder->currentText().toStdString();
    m_folder->AddEditTextToHistory();
    // The history is saved before the disk is made, so the folder is kept even when making the
    // disk fails.
    SaveFileHistory(kBootFilesHistoryKey, kBootFilesHistoryPrefix, FromQt(m_folder->Entries()));
    // Only for this call, any Yes/No question asked while the disk is made has No as its default;
    // the flag is cleared afterwards, so later questions default to Yes again.
    m_boxes.SetDestroying(true);
    const bool made = m_wizard.Create(folder);
    m_boxes.SetDestroying(false);
    // Next tells the frame to go on; Refuse keeps this page shown.
    Answer(made ? WizardCode::Next : WizardCode::Refuse);
}
