// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/associations/settingsfileassociationdlg.h"

#include "core/settings/settings.h"
#include "dravelon/associations/fileassociations.h"
#include "dravelon/associations/filetypeassociationsdlg.h"
#include "dravelon/ui/controlid.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace {

// One check box of the page: its control number and its label.
struct Box {
    int id;
    const char* text;
};
// The first four entries follow kFileTypes, so box i stands for kFileTypes[i]; the fifth is the
// action box.
constexpr std::array<Box, 5> kBoxes = {{
    {1127, "Associate files of type IMG (Raw Image Files)"},
    {1121, "Associate files of type IFU (Uncompressed Image Files)"},
    {1122, "Associate files of type IFC (Compressed Image Files)"},
    {1125, "Associate files of type SSF (Skerrow Settings Files)"},
    {1123, "Enable file manager context menus for associated file types"},
}};
// Index of the action box in kBoxes, m_boxes and m_initial alike.
constexpr std::size_t kVerbBox = 4;

} // namespace

CSettingsFileAssociationDlg::CSettingsFileAssociationDlg(QWidget* parent, CFileAssociations& associations,
                                                         CSettings& settings, UserInterface& ui)
    : CMyDialog(parent), m_associations(associations), m_settings(settings), m_ui(ui) {
    setWindowTitle(QStringLiteral("File Association"));
    SetControlParent(true);
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        m_boxes[i] = Numbered(new QCheckBox(QString::fromLatin1(kBoxes[i].text), this), kBoxes[i].id);
        // m_initial keeps the preset state, against which Apply decides whether anything changed.
        m_initial[i] =
            i == kVerbBox ? m_settings.ContextMenus != 0 : m_associations.IsAssociated(kFileTypes[i]);
        m_boxes[i]->setChecked(m_initial[i]);
        layout->addWidget(m_boxes[i]);
    }
    layout->addStretch();
}

// All four types are passed on together, not only the changed ones.
void CSettingsFileAssociationDlg::Apply() {
    std::array<bool, 5> now{};
    for (std::size_t i = 0; i < now.size(); ++i) {
        now[i] = m_boxes[i]->isChecked();
    }
    if (now == m_initial) {
        return;
    }
    const bool verbs = now[kVerbBox];
    // The action goes only to .ifu and .ifc, and only to a ticked one while the action box is
    // ticked: IFU ticked, IFC not, action ticked gives {false, true, false, false}.
    ApplyFileAssociations(m_associations, {now[0], now[1], now[2], now[3]},
                          {false, now[1] && verbs, now[2] && verbs, false}, m_ui);
    m_settings.ContextMenus = verbs ? 1 : 0;
    // A second Apply with no further change then does nothing.
    m_initial = now;
}
