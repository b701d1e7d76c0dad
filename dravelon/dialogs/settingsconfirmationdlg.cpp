// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/settingsconfirmationdlg.h"

#include "core/settings/settings.h"

#include <QCheckBox>
#include <QVBoxLayout>

// Three independent checkboxes in one column, each loaded from one setting and saved back by
// Apply. None affects another.
CSettingsConfirmationDlg::CSettingsConfirmationDlg(const CSettings& settings, QWidget* parent)
    : CSettingsPage(
          232, QStringLiteral("Confirmation"),
          QStringLiteral("Settings for displaying confirmation dialogs before actions are performed"),
          parent) {
    // AddCheck ticks a box for any nonzero stored value.
    m_confirmWrite =
        AddCheck(1049, QStringLiteral("Always confirm before overwriting disk"), settings.ConfirmWrite);
    m_warnDriveType =
        AddCheck(1126, QStringLiteral("Warn if drive type for image file does not match disk drive"),
                 settings.WarnDriveType);
    m_warnSectors =
        AddCheck(1221, QStringLiteral("Warn if number of sectors in image file does not match disk drive"),
                 settings.WarnSectors);
    // The final stretch keeps the checkboxes at the top when the page is taller than they need.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_confirmWrite);
    layout->addWidget(m_warnDriveType);
    layout->addWidget(m_warnSectors);
    layout->addStretch(1);
}

// Each setting becomes 1 or 0, whatever nonzero value was loaded.
void CSettingsConfirmationDlg::Apply(CSettings& settings) const {
    settings.ConfirmWrite = Flag(*m_confirmWrite);
    settings.WarnDriveType = Flag(*m_warnDriveType);
    settings.WarnSectors = Flag(*m_warnSectors);
}
