// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/dialogs/settingspage.h"

// "File Association": which image and settings files the desktop opens with
// this program. Until the desktop integration is in, the page says so and keeps
// the context menu setting as it is.
class CSettingsFileAssociationDlg final : public CSettingsPage {
    Q_OBJECT

public:
    explicit CSettingsFileAssociationDlg(const CSettings& settings, QWidget* parent = nullptr);

    void Apply(CSettings& settings) const override;

private:
    std::uint32_t m_contextMenus;
};
