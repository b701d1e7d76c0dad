// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ssfeditor/selfexepage.h"

// "Floppy Disk": probing floppy drives for media, and verifying, formatting
// and recreating bad sectors when the wizard writes a floppy disk.
class CSelfExeFloppyDlg final : public CSelfExePage {
    Q_OBJECT

public:
    explicit CSelfExeFloppyDlg(const CSelfExeSettings& settings, QWidget* parent = nullptr);
    void Apply(CSelfExeSettings& settings) const override;

private:
    QCheckBox* m_scanMedia;
    QCheckBox* m_verify;
    QCheckBox* m_format;
    QCheckBox* m_recreateBad;
};
