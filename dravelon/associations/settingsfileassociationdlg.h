// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/mydialog.h"

#include <array>

class CFileAssociations;
class CSettings;
class QCheckBox;
class UserInterface;

// The "File Association" page of the settings: a box for each file type,
// preset from the desktop's registration, and one for the integrity check
// action. Apply (the settings dialog's OK) changes the registration only when
// a box was changed.
class CSettingsFileAssociationDlg final : public CMyDialog {
    Q_OBJECT

public:
    CSettingsFileAssociationDlg(QWidget* parent, CFileAssociations& associations, CSettings& settings,
                                UserInterface& ui);

    // Boxes 0-3 the types in the order of kFileTypes, 4 the action.
    QCheckBox* Box(std::size_t index) const { return m_boxes[index]; }
    void Apply();

private:
    CFileAssociations& m_associations;
    CSettings& m_settings;
    UserInterface& m_ui;
    std::array<QCheckBox*, 5> m_boxes{};
    std::array<bool, 5> m_initial{};
};
