// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/dialogs/settingspage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// "Application": which drives the lists show and how, the weekly update check,
// grid lines, sounds, the fade while dragging and the tooltip delay.
class CSettingsApplicationDlg final : public CSettingsPage {
    Q_OBJECT

public:
    explicit CSettingsApplicationDlg(const CSettings& settings, QWidget* parent = nullptr);

    bool Check() override;
    void Apply(CSettings& settings) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateEnabled();
    void ResetTags(QLineEdit& field, int question, const char* defaults);

    QCheckBox* m_logical;
    QLineEdit* m_logicalTags;
    QPushButton* m_logicalDefault;
    QCheckBox* m_physical;
    QLineEdit* m_physicalTags;
    QPushButton* m_physicalDefault;
    QCheckBox* m_checkUpdates;
    QCheckBox* m_gridLines;
    QCheckBox* m_playSound;
    QCheckBox* m_alphaBlending;
    QLineEdit* m_tooltipDelay;
    std::uint32_t m_tooltipDelayValue = 0;
};
