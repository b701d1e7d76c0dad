// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/bootwizard/bootwizardpage.h"

class CBootWizardUi;
class CMyComboBox;
class QPushButton;

// Step 3: the folder holding the system files, typed or chosen, with the
// folders used before. Its Create saves that history and makes the disk.
class CBootFilesDlg final : public CBootWizardPage {
    Q_OBJECT

public:
    CBootFilesDlg(BootDiskWizard& wizard, CBootWizardUi& ui, QWidget* parent);

protected:
    void Command(WizardCode code) override;

private:
    void Browse();
    void Create();

    CBootWizardUi& m_boxes;
    CMyComboBox* m_folder;
    QPushButton* m_browse;
};
