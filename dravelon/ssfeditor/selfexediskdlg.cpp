// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexediskdlg.h"

#include "core/settings/selfexesettings.h"

#include <QCheckBox>
#include <QVBoxLayout>

// Each box is checked when its setting is nonzero.
CSelfExeDiskDlg::CSelfExeDiskDlg(const CSelfExeSettings& settings, QWidget* parent)
    : CSelfExePage(154, QStringLiteral("Disk Creation"),
                   QStringLiteral("Settings for how the write process will behave"), parent) {
    m_confirm = AddCheck(1049, QStringLiteral("Display confirmation before writing to disk"),
                         settings.CONFIRMOVERWRITE);
    m_warnType = AddCheck(1126, QStringLiteral("Warn if drive type for image file does not match disk drive"),
                          settings.WARNDRIVETYPE);
    m_warnSectors =
        AddCheck(1221, QStringLiteral("Warn if number of sectors in image file does not match disk drive"),
                 settings.WARNSECTORS);
    m_protect = AddCheck(1131, QStringLiteral("Protect PhysicalDrive0 and C: from all write operations"),
                         settings.PROTECTCDRIVE);
    auto* layout = new QVBoxLayout(this);
    // The four boxes are stacked in a fixed order, and the trailing stretch keeps them at the top
    // of the page.
    for (QCheckBox* box : {m_confirm, m_warnType, m_warnSectors, m_protect}) {
        layout->addWidget(box);
    }
    layout->addStretch(1);
}

// Each flag is written as 1 or 0, so a stored 2 reads as checked and is saved as 1.
void CSelfExeDiskDlg::Apply(CSelfExeSettings& settings) const {
    settings.CONFIRMOVERWRITE = Flag(*m_confirm);
    settings.WARNDRIVETYPE = Flag(*m_warnType);
    settings.WARNSECTORS = Flag(*m_warnSectors);
    settings.PROTECTCDRIVE = Flag(*m_protect);
}
