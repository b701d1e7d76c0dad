// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/associations/filetypeassociationsdlg.h"

#include "core/errors/errorinfo.h"
#include "core/frontend/userinterface.h"
#include "dravelon/associations/fileassociations.h"
#include "dravelon/ui/controlid.h"
#include "platform/environment.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

constexpr std::array<const char*, 4> kBoxTexts = {"IMG (Raw Image Files)", "IFU (Uncompressed Image Files)",
                                                  "IFC (Compressed Image Files)",
                                                  "SSF (Skerrow Settings Files)"};
// Each ID belongs to the box at the same index, and both arrays follow kFileTypes' order.
constexpr std::array<int, 4> kBoxIds = {1141, 1142, 1143, 1145};

} // namespace

// Every box starts checked rather than showing the current associations, so pressing OK associates
// all four types unless boxes are cleared.
CFileTypeAssociationsDlg::CFileTypeAssociationsDlg(QWidget* parent, CFileAssociations& associations,
                                                   UserInterface& ui)
    : CMyDialog(parent), m_associations(associations), m_ui(ui) {
    setWindowTitle(QStringLiteral("File Type Associations"));
    auto* layout = new QVBoxLayout(this);
    // A short list of boxes: stretching the window would only add blank space.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(QStringLiteral("Associate checked file types with application."), this));
    auto* group = new QGroupBox(QStringLiteral("File Types"), this);
    auto* groupLayout = new QVBoxLayout(group);
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i] = Numbered(new QCheckBox(QString::fromLatin1(kBoxTexts[i]), group), kBoxIds[i]);
        m_boxes[i]->setChecked(true);
        groupLayout->addWidget(m_boxes[i]);
    }
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    // The only button is OK; closing the dialog any other way applies nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
}

// The action for IFU and IFC follows whether their box is ticked; IMG and SSF never get it.
void CFileTypeAssociationsDlg::Apply() {
    std::array<bool, 4> ticked{};
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        ticked[i] = m_boxes[i]->isChecked();
    }
    // Here the action follows the type's own box.
    ApplyFileAssociations(m_associations, ticked, {false, ticked[1], ticked[2], false}, m_ui);
}

// ticked and verbs are indexed like kFileTypes. Every step runs even after a failure, the shell is
// refreshed last, and only the first failed path is named in the warning.
void ApplyFileAssociations(CFileAssociations& associations, const std::array<bool, 4>& ticked,
                           const std::array<bool, 4>& verbs, UserInterface& ui) {
    for (std::size_t i = 0; i < kFileTypes.size(); ++i) {
        associations.SetAssociation(kFileTypes[i], ticked[i]);
    }
    associations.SetVerb(kFileTypes[1], verbs[1]);
    associations.SetVerb(kFileTypes[2], verbs[2]);
    associations.NotifyShell();
    if (!associations.Failures().empty()) {
        CErrorInfo error;
        error.SetError(0, Msg::WriteToFailed, associations.Failures().front());
        ui.ShowMessage(error.Text, MessageIcon::Warning);
    }
}

// Qt's writable generic data and config locations serve as the XDG folders, and the running
// program's path is what goes into the desktop entry's Exec line.
CFileAssociations UserFileAssociations() {
    return CFileAssociations(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString(),
        platform::ExecutablePath());
}
