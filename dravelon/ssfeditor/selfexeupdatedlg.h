// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ssfeditor/selfexepage.h"

// "Update Window": whether the wizard offers to ask the author's server for a
// newer version of the file, where it asks, this file's version, and the
// page's texts.
class CSelfExeUpdateDlg final : public CSelfExePage {
    Q_OBJECT

public:
    explicit CSelfExeUpdateDlg(const CSelfExeSettings& settings, QWidget* parent = nullptr);
    void Apply(CSelfExeSettings& settings) const override;

private:
    void UpdateEnabled();

    QCheckBox* m_display;
    QCheckBox* m_force;
    QLabel* m_urlLabel;
    QLineEdit* m_url;
    QLabel* m_versionLabel;
    QLineEdit* m_version;
    QLabel* m_heading1Label;
    QLineEdit* m_heading1;
    QLabel* m_heading2Label;
    QLineEdit* m_heading2;
    QLabel* m_textLabel;
    QPlainTextEdit* m_text;
};
