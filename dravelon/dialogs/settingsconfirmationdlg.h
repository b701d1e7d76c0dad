// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/dialogs/settingspage.h"

class QCheckBox;

// "Confirmation": the question before a disk is overwritten and the warnings
// when an image and a drive differ in type or size.
class CSettingsConfirmationDlg final : public CSettingsPage {
    Q_OBJECT

public:
    explicit CSettingsConfirmationDlg(const CSettings& settings, QWidget* parent = nullptr);

    void Apply(CSettings& settings) const override;

private:
    QCheckBox* m_confirmWrite;
    QCheckBox* m_warnDriveType;
    QCheckBox* m_warnSectors;
};
