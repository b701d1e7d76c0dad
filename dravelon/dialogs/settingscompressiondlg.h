// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/dialogs/settingspage.h"

class QCheckBox;
class QRadioButton;

// "Compression": the codec of new compressed and self-extracting image files.
class CSettingsCompressionDlg final : public CSettingsPage {
    Q_OBJECT

public:
    explicit CSettingsCompressionDlg(const CSettings& settings, QWidget* parent = nullptr);

    void Apply(CSettings& settings) const override;

private:
    QRadioButton* m_bzip2;
    QRadioButton* m_rle;
};
