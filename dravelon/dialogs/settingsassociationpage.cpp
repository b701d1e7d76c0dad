// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/settingsassociationpage.h"

#include "dravelon/associations/filetypeassociationsdlg.h"
#include "dravelon/associations/settingsfileassociationdlg.h"

#include <QVBoxLayout>

// m_page is built last from m_associations, m_copy and m_ui. Declaration order puts those members
// first, so they already exist; reordering the fields would hand it unconstructed members.
CSettingsAssociationPage::CSettingsAssociationPage(const CSettings& settings, QWidget* parent)
    : CSettingsPage(
          230, QStringLiteral("File Association"),
          QStringLiteral("File type association settings for easy double-click launching of application"),
          parent),
      m_associations(UserFileAssociations()), m_copy(settings), m_ui(this),
      m_page(new CSettingsFileAssociationDlg(this, m_associations, m_copy, m_ui)) {
    // Qt::Widget makes the association page sit inside this page instead of opening as its own
    // window.
    m_page->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    layout->addStretch(1);
}

// Runs the association page's Apply first, then hands back only ContextMenus from the copy that
// page was given.
void CSettingsAssociationPage::Apply(CSettings& settings) const {
    m_page->Apply();
    settings.ContextMenus = m_copy.ContextMenus;
}
