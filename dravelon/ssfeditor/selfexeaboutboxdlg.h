// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ssfeditor/selfexepage.h"

class CPicturePreview;

// "About Box": the product, its version and date, the web link, the about
// box's title and text, and its logo picture (none: the built-in one).
class CSelfExeAboutBoxDlg final : public CSelfExePage {
    Q_OBJECT

public:
    explicit CSelfExeAboutBoxDlg(const CSelfExeSettings& settings, QWidget* parent = nullptr);
    void Apply(CSelfExeSettings& settings) const override;

private:
    QLineEdit* m_productName;
    QLineEdit* m_productVersion;
    QLineEdit* m_releaseDate;
    QLineEdit* m_websiteText;
    QLineEdit* m_websiteUrl;
    QLineEdit* m_windowTitle;
    QPlainTextEdit* m_text;
    QLineEdit* m_picturePath;
    CPicturePreview* m_preview;
};
