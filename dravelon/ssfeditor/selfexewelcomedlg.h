// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ssfeditor/selfexepage.h"

// "Welcome Window": whether the wizard opens with its welcome page, and the
// page's heading and text.
class CSelfExeWelcomeDlg final : public CSelfExePage {
    Q_OBJECT

public:
    explicit CSelfExeWelcomeDlg(const CSelfExeSettings& settings, QWidget* parent = nullptr);
    void Apply(CSelfExeSettings& settings) const override;

private:
    void UpdateEnabled();

    QCheckBox* m_display;
    QLabel* m_headingLabel;
    QPlainTextEdit* m_heading;
    QLabel* m_textLabel;
    QPlainTextEdit* m_text;
};
