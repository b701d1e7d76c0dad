// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings/settings.h"
#include "dravelon/associations/fileassociations.h"
#include "dravelon/dialogs/settingspage.h"
#include "dravelon/ui/messageboxui.h"

class CSettingsFileAssociationDlg;

// "File Association": which image and settings files the desktop opens with
// this program. The boxes and the registration are the association page's;
// this page places it among the others and hands its context-menu choice back
// on OK, when the registration is changed too.
class CSettingsAssociationPage final : public CSettingsPage {
    Q_OBJECT

public:
    explicit CSettingsAssociationPage(const CSettings& settings, QWidget* parent = nullptr);

    void Apply(CSettings& settings) const override;

private:
    CFileAssociations m_associations;
    CSettings m_copy; // what the association page reads and changes
    WidgetUserInterface m_ui;
    CSettingsFileAssociationDlg* m_page;
};
