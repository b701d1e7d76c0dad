// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ssfeditor/selfexepage.h"

class CPicturePreview;
class QPushButton;

// "Windows": the window effect, which drives the wizard lists and how, and the
// welcome page's own picture.
class CSelfExeWindowsDlg final : public CSelfExePage {
    Q_OBJECT

public:
    explicit CSelfExeWindowsDlg(const CSelfExeSettings& settings, QWidget* parent = nullptr);
    void Apply(CSelfExeSettings& settings) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateEnabled();
    void ResetTags(QLineEdit& field, int question, const char* defaults);

    QCheckBox* m_alphaBlending;
    QCheckBox* m_logical;
    QLineEdit* m_logicalTags;
    QPushButton* m_logicalDefault;
    QCheckBox* m_physical;
    QLineEdit* m_physicalTags;
    QPushButton* m_physicalDefault;
    QCheckBox* m_customPicture;
    QLabel* m_pathLabel;
    QLineEdit* m_picturePath;
    QPushButton* m_browse;
    CPicturePreview* m_preview;
};
