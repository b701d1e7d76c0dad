// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexefloppydlg.h"

#include "core/settings/selfexesettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Each box starts from whether its setting is nonzero.
CSelfExeFloppyDlg::CSelfExeFloppyDlg(const CSelfExeSettings& settings, QWidget* parent)
    : CSelfExePage(228, QStringLiteral("Floppy Disk"),
                   QStringLiteral("Specific settings for how floppy disks will be written"), parent) {
    m_scanMedia = AddCheck(1053, QStringLiteral("Scan floppy drives for media when updating drive status"),
                           settings.FLOPPYSCANMEDIA);
    m_verify =
        AddCheck(1051, QStringLiteral("Verify that data was written correctly"), settings.FLOPPYVERIFYWRITE);
    // Made before the recreate box, whose opening state below depends on it.
    m_format = AddCheck(1052, QStringLiteral("Format disk before writing to it"), settings.FLOPPYFORMATDISK);
    m_recreateBad = AddCheck(1054, QStringLiteral("Recreate bad sectors (marked sectors in image file)"),
                             settings.FLOPPYRECREATEBAD);
    // Bad sectors can only be recreated by a format; the box follows the
    // format box as the page opens.
    m_recreateBad->setEnabled(m_format->isChecked());

    // The spacing sets the media scan apart from the write options, and the recreate box sits 20
    // pixels in under the format box it depends on.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_scanMedia);
    layout->addSpacing(6);
    layout->addWidget(m_verify);
    layout->addWidget(m_format);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(m_recreateBad);
    layout->addLayout(indented);
    layout->addStretch(1);
}

// Each flag is written as 1 or 0 from its box's checked state, whether or not the box is enabled.
void CSelfExeFloppyDlg::Apply(CSelfExeSettings& settings) const {
    settings.FLOPPYSCANMEDIA = Flag(*m_scanMedia);
    settings.FLOPPYVERIFYWRITE = Flag(*m_verify);
    settings.FLOPPYFORMATDISK = Flag(*m_format);
    settings.FLOPPYRECREATEBAD = Flag(*m_recreateBad);
}
