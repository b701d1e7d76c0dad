// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ssfeditor/selfexepage.h"

// "Disk Creation": the confirmation and warnings before the wizard writes,
// and the protection of the running system's disk.
class CSelfExeDiskDlg final : public CSelfExePage {
    Q_OBJECT

public:
    explicit CSelfExeDiskDlg(const CSelfExeSettings& settings, QWidget* parent = nullptr);
    void Apply(CSelfExeSettings& settings) const override;

private:
    QCheckBox* m_confirm;
    QCheckBox* m_warnType;
    QCheckBox* m_warnSectors;
    QCheckBox* m_protect;
};
