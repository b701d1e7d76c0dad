// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/dialogs/settingspage.h"

class QCheckBox;

// "Floppy Disk": scanning floppy drives for media, and verifying, formatting
// and recreating bad sectors when a floppy disk is written.
class CSettingsFloppyDiskDlg final : public CSettingsPage {
    Q_OBJECT

public:
    explicit CSettingsFloppyDiskDlg(const CSettings& settings, QWidget* parent = nullptr);

    void Apply(CSettings& settings) const override;

private:
    QCheckBox* m_scanMedia;
    QCheckBox* m_verifyWrite;
    QCheckBox* m_formatDisk;
    QCheckBox* m_recreateBad;
};
