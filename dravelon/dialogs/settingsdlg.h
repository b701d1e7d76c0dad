// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings/settings.h"
#include "dravelon/dialogs/pagetree.h"
#include "dravelon/dialogs/settingspage.h"
#include "dravelon/ui/mydialog.h"

#include <vector>

// "Settings": a tree of pages on the left, the chosen page under a banner with
// its title and description on the right. The pages work on copies; OK takes
// them only when every page's values are valid, Cancel takes nothing.
class CSettingsDlg final : public CMyDialog {
    Q_OBJECT

public:
    explicit CSettingsDlg(const CSettings& settings, QWidget* parent = nullptr);

    // The settings with every page's values, after OK.
    const CSettings& Result() const { return m_result; }

    // The page shown now and its title as the banner shows it.
    CSettingsPage* CurrentPage() const { return m_pages.Current(); }
    QString Title(const CSettingsPage& page) const { return m_pages.Title(page); }
    void SelectPage(const CSettingsPage& page) { m_pages.Select(page); }
    const std::vector<CSettingsPage*>& Pages() const { return m_pages.Pages(); }

    static constexpr int kBannerHeight = 54;

public slots:
    void accept() override;

private:
    void AddPage(CSettingsPage* page, CSettingsPage* parentPage);

    CSettings m_result;
    PageTree<CSettingsPage> m_pages;
};
