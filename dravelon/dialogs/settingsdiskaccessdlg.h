// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/dialogs/settingspage.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// "Disk Access": reading only the used part of a disk, keeping going over bad
// sectors and how often to retry them, writing only the used part of an image,
// and the protection of the system disk.
class CSettingsDiskAccessDlg final : public CSettingsPage {
    Q_OBJECT

public:
    explicit CSettingsDiskAccessDlg(const CSettings& settings, QWidget* parent = nullptr);

    // Tries at least once and at most this often.
    static constexpr std::uint32_t kMinimumRetries = 1;
    static constexpr std::uint32_t kMaximumRetries = 10;

    bool Check() override;
    void Apply(CSettings& settings) const override;

private:
    void UpdateEnabled();

    QCheckBox* m_ignoreUnusedRead;
    QCheckBox* m_readBadSectors;
    QLabel* m_retryLabel;
    QLineEdit* m_retryCount;
    QLabel* m_timesLabel;
    QCheckBox* m_ignoreUnusedWrite;
    QCheckBox* m_protect;
    std::uint32_t m_retryValue = 0;
};
