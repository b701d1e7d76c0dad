// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ssfeditor/selfexepage.h"

// "License Window": whether the wizard asks the user to accept a licence, and
// the page's headings and licence text.
class CSelfExeLicenseDlg final : public CSelfExePage {
    Q_OBJECT

public:
    explicit CSelfExeLicenseDlg(const CSelfExeSettings& settings, QWidget* parent = nullptr);
    void Apply(CSelfExeSettings& settings) const override;

private:
    void UpdateEnabled();

    QCheckBox* m_display;
    QLabel* m_heading1Label;
    QLineEdit* m_heading1;
    QLabel* m_heading2Label;
    QLineEdit* m_heading2;
    QLabel* m_textLabel;
    QPlainTextEdit* m_text;
};
