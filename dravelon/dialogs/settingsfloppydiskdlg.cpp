// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/settingsfloppydiskdlg.h"

#include "core/settings/settings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

// A Read group with the media scan, and a Write group with verify, format and an indented
// bad-sector option that is usable only while formatting is ticked.
CSettingsFloppyDiskDlg::CSettingsFloppyDiskDlg(const CSettings& settings, QWidget* parent)
    : CSettingsPage(235, QStringLiteral("Floppy Disk"),
                    QStringLiteral("Special disk access settings for floppy drives"), parent) {
    // AddCheck ticks each box for any nonzero stored value.
    m_scanMedia = AddCheck(1053, QStringLiteral("Scan floppy drives for media when updating drive status"),
                           settings.FloppyScanMedia);
    m_verifyWrite =
        AddCheck(1051, QStringLiteral("Verify that data was written correctly"), settings.FloppyVerifyWrite);
    m_formatDisk =
        AddCheck(1052, QStringLiteral("Format disk before writing to it"), settings.FloppyFormatDisk);
    m_recreateBad = AddCheck(1054, QStringLiteral("Recreate bad sectors (marked sectors in image file)"),
                             settings.FloppyRecreateBad);

    auto* layout = new QVBoxLayout(this);
    auto* read = new QGroupBox(QStringLiteral("Read"), this);
    auto* readLayout = new QVBoxLayout(read);
    readLayout->addWidget(m_scanMedia);
    auto* write = new QGroupBox(QStringLiteral("Write"), this);
    auto* writeLayout = new QVBoxLayout(write);
    writeLayout->addWidget(m_verifyWrite);
    writeLayout->addWidget(m_formatDisk);
    // The 20-pixel indent places the bad-sector box under the format box it depends on.
    auto* indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(m_recreateBad);
    writeLayout->addLayout(indented);
    layout->addWidget(read);
    layout->addWidget(write);
    layout->addStretch(1);

    // Bad sectors can only be recreated by a format.
    m_recreateBad->setEnabled(m_formatDisk->isChecked());
    // Connecting toggled straight to setEnabled keeps the dependent box in step with each later
    // change. Unticking format greys it but does not untick it.
    connect(m_formatDisk, &QCheckBox::toggled, m_recreateBad, &QWidget::setEnabled);
}

// Flag reads the checked state even of a greyed box, so a ticked bad-sector box is saved as 1
// while formatting is off.
void CSettingsFloppyDiskDlg::Apply(CSettings& settings) const {
    settings.FloppyScanMedia = Flag(*m_scanMedia);
    settings.FloppyVerifyWrite = Flag(*m_verifyWrite);
    settings.FloppyFormatDisk = Flag(*m_formatDisk);
    settings.FloppyRecreateBad = Flag(*m_recreateBad);
}
