// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/mydialog.h"

#include <array>

class CFileAssociations;
class QCheckBox;
class UserInterface;

// "File Type Associations", shown once for each new version: the four types,
// all ticked; OK registers the ticked ones (with the integrity check action for
// the image types) and lets go of the others. Closing it otherwise changes nothing.
class CFileTypeAssociationsDlg final : public CMyDialog {
    Q_OBJECT

public:
    CFileTypeAssociationsDlg(QWidget* parent, CFileAssociations& associations, UserInterface& ui);

    QCheckBox* Box(std::size_t index) const { return m_boxes[index]; }

private:
    void Apply();

    CFileAssociations& m_associations;
    UserInterface& m_ui;
    std::array<QCheckBox*, 4> m_boxes{};
};

// Registers the types as the boxes say (in the order of kFileTypes), the action
// for .ifu and .ifc where `verbs` says so, refreshes the desktop's caches, and
// tells the user of the files that could not be written.
void ApplyFileAssociations(CFileAssociations& associations, const std::array<bool, 4>& ticked,
                           const std::array<bool, 4>& verbs, UserInterface& ui);

// The program's registration in the user's own XDG folders.
CFileAssociations UserFileAssociations();
