// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/bootwizard/bootwizardpage.h"

class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// Step 2: the partition's size in MB and its file system. Set up for the
// chosen drive when it is shown for a drive it was not set up for; its Next
// runs the size and file system rules with their questions.
class CBootPartitionDlg final : public CBootWizardPage {
    Q_OBJECT

public:
    CBootPartitionDlg(BootDiskWizard& wizard, UserInterface& ui, QWidget* parent);

protected:
    void Command(WizardCode code) override;

private:
    QSpinBox* m_size;
    QComboBox* m_fileSystem;
    QLabel* m_minimum;
    QLabel* m_maximum;
    QRadioButton* m_useFirst;
    QRadioButton* m_create;
};
