// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/settingsfileassociationdlg.h"

#include "core/frontend/uitext.h"
#include "core/settings/settings.h"
#include "dravelon/dialogs/dialogmessages.h"
#include "dravelon/ui/controlid.h"

#include <QLabel>
#include <QVBoxLayout>

// Shows a wrapped note taken from the message texts. The only setting it handles, the context-menu
// value, is held unchanged from load to Apply.
CSettingsFileAssociationDlg::CSettingsFileAssociationDlg(const CSettings& settings, QWidget* parent)
    : CSettingsPage(
          230, QStringLiteral("File Association"),
          QStringLiteral("File type association settings for easy double-click launching of application"),
          parent),
      m_contextMenus(settings.ContextMenus) {
    // The note's text is looked up by message number, not written here.
    auto* note =
        Numbered(new QLabel(QString::fromStdString(UiTextNumber(kMsgAssociationsLater)), this), 4571);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addStretch(1);
}

// Writes back the value read at construction; nothing on this page changes it.
void CSettingsFileAssociationDlg::Apply(CSettings& settings) const {
    settings.ContextMenus = m_contextMenus;
}
