// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ssfeditor/selfexepage.h"

// "Post Action": the success notice, the end sounds, and what the session does
// once the disk has been created.
class CSelfExePostDlg final : public CSelfExePage {
    Q_OBJECT

public:
    explicit CSelfExePostDlg(const CSelfExeSettings& settings, QWidget* parent = nullptr);
    void Apply(CSelfExeSettings& settings) const override;

private:
    QCheckBox* m_inform;
    QCheckBox* m_sound;
    QComboBox* m_action;
};
