// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/settingscompressiondlg.h"

#include "core/settings/settings.h"
#include "dravelon/ui/controlid.h"

#include <QRadioButton>
#include <QVBoxLayout>

// Exactly one of two radio buttons is checked at load. A stored method of 0 selects bzip2, and any
// other value selects RLE.
CSettingsCompressionDlg::CSettingsCompressionDlg(const CSettings& settings, QWidget* parent)
    : CSettingsPage(231, QStringLiteral("Compression"),
                    QStringLiteral("Compression settings to be used when creating image files"), parent) {
    // Both radio buttons share this page as parent, so Qt's auto-exclusivity allows only one to be
    // checked.
    m_bzip2 = Numbered(new QRadioButton(QStringLiteral("bzip2 (high compression but slow)"), this), 1113);
    m_rle = Numbered(new QRadioButton(QStringLiteral("RLE (low compression but fast)"), this), 1114);
    (settings.CompressionMethod == 0 ? m_bzip2 : m_rle)->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bzip2);
    layout->addWidget(m_rle);
    layout->addStretch(1);
}

// Writes 0 for bzip2 and 1 otherwise. A stored 2, for example, shows as RLE and is saved back as
// 1.
void CSettingsCompressionDlg::Apply(CSettings& settings) const {
    settings.CompressionMethod = m_bzip2->isChecked() ? 0 : 1;
}
