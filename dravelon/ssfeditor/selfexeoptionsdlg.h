// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ssfeditor/selfexepage.h"

#include <vector>

// "Options": the systems the wizard refuses to run on, and the rights it asks
// for when it starts.
class CSelfExeOptionsDlg final : public CSelfExePage {
    Q_OBJECT

public:
    explicit CSelfExeOptionsDlg(const CSelfExeSettings& settings, QWidget* parent = nullptr);
    void Apply(CSelfExeSettings& settings) const override;

private:
    struct SystemBox {
        QCheckBox* box;
        std::int32_t bit;
    };
    std::vector<SystemBox> m_systems;
    std::int32_t m_otherBits; // bits of the refused set that no box shows
    QComboBox* m_level;
};
