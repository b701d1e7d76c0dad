// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ssfeditor/selfexepage.h"

// "Main Window": the headings and text of the page where the user chooses the
// disk to write.
class CSelfExeMainDlg final : public CSelfExePage {
    Q_OBJECT

public:
    explicit CSelfExeMainDlg(const CSelfExeSettings& settings, QWidget* parent = nullptr);
    void Apply(CSelfExeSettings& settings) const override;

private:
    QLineEdit* m_heading1;
    QLineEdit* m_heading2;
    QPlainTextEdit* m_text;
};
