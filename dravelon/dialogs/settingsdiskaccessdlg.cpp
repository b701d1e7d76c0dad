// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/settingsdiskaccessdlg.h"

#include "core/settings/settings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

// Builds a Read and a Write group. The retry count is enabled only while bad sectors are to be
// read.
CSettingsDiskAccessDlg::CSettingsDiskAccessDlg(const CSettings& settings, QWidget* parent)
    : CSettingsPage(234, QStringLiteral("Disk Access"),
                    QStringLiteral("Disk access settings to specify how to work with disk drives"), parent) {
    m_ignoreUnusedRead =
        AddCheck(1218, QStringLiteral("Do not process unused partition space on physical drives"),
                 settings.IgnoreUnusedSpaceReadDisk);
    m_readBadSectors = AddCheck(1129, QStringLiteral("Try to read bad sectors (mark sectors in image file)"),
                                settings.ReadBadSectors);
    // The two labels are kept as members so UpdateEnabled can grey them together with the field.
    m_retryLabel = new QLabel(QStringLiteral("Retry"), this);
    m_retryCount = AddNumberField(1136, settings.RetryCount);
    // Seven digits wide, enough for any count Check keeps, which is at most 10.
    m_retryCount->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    m_timesLabel = new QLabel(QStringLiteral("times"), this);
    m_ignoreUnusedWrite =
        AddCheck(1134, QStringLiteral("Do not process unused partition space in image files"),
                 settings.IgnoreUnusedSpaceWriteDisk);
    m_protect = AddCheck(1131, QStringLiteral("Protect PhysicalDrive0 and C: from all write operations"),
                         settings.ProtectCDrive);

    // The retry row is indented 20 pixels inside the Read group so it sits under the bad-sector
    // checkbox it depends on.
    auto* layout = new QVBoxLayout(this);
    auto* read = new QGroupBox(QStringLiteral("Read"), this);
    auto* readLayout = new QVBoxLayout(read);
    readLayout->addWidget(m_ignoreUnusedRead);
    readLayout->addWidget(m_readBadSectors);
    auto* retryRow = new QHBoxLayout;
    retryRow->addSpacing(20);
    retryRow->addWidget(m_retryLabel);
    retryRow->addWidget(m_retryCount);
    retryRow->addWidget(m_timesLabel);
    retryRow->addStretch(1);
    readLayout->addLayout(retryRow);
    auto* write = new QGroupBox(QStringLiteral("Write"), this);
    auto* writeLayout = new QVBoxLayout(write);
    writeLayout->addWidget(m_ignoreUnusedWrite);
    writeLayout->addWidget(m_protect);
    layout->addWidget(read);
    layout->addWidget(write);
    layout->addStretch(1);

    connect(m_readBadSectors, &QCheckBox::toggled, this, &CSettingsDiskAccessDlg::UpdateEnabled);
    // toggled fires only on a change, so this call sets the starting state from the loaded
    // setting.
    UpdateEnabled();
}

// Greys the label, field and unit together; the field's text is kept.
void CSettingsDiskAccessDlg::UpdateEnabled() {
    const bool on = m_readBadSectors->isChecked();
    m_retryLabel->setEnabled(on);
    m_retryCount->setEnabled(on);
    m_timesLabel->setEnabled(on);
}

// Parses the field, then clamps the count to 1 through 10: "0" becomes 1, "25" becomes 10. The
// field is rewritten so it shows the kept value. An unparsable entry returns false and leaves
// m_retryValue as it was.
bool CSettingsDiskAccessDlg::Check() {
    if (!ReadNumber(*m_retryCount, m_retryValue)) {
        return false;
    }
    m_retryValue = std::clamp(m_retryValue, kMinimumRetries, kMaximumRetries);
    m_retryCount->setText(QString::number(m_retryValue));
    return true;
}

// RetryCount comes from the value Check stored, not from the field text.
void CSettingsDiskAccessDlg::Apply(CSettings& settings) const {
    settings.IgnoreUnusedSpaceReadDisk = Flag(*m_ignoreUnusedRead);
    settings.ReadBadSectors = Flag(*m_readBadSectors);
    settings.RetryCount = m_retryValue;
    settings.IgnoreUnusedSpaceWriteDisk = Flag(*m_ignoreUnusedWrite);
    settings.ProtectCDrive = Flag(*m_protect);
}
