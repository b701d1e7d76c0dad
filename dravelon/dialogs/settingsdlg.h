// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings/settings.h"
#include "dravelon/ui/mydialog.h"

#include <vector>

class CSettingsPage;
class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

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
    CSettingsPage* CurrentPage() const;
    QString Title(const CSettingsPage& page) const;
    void SelectPage(const CSettingsPage& page);
    const std::vector<CSettingsPage*>& Pages() const { return m_pages; }

    static constexpr int kBannerHeight = 54;

public slots:
    void accept() override;

private:
    void AddPage(CSettingsPage* page, CSettingsPage* parentPage);
    void PageChosen(QTreeWidgetItem* item);

    CSettings m_result;
    std::vector<CSettingsPage*> m_pages;
    std::vector<QTreeWidgetItem*> m_items;
    std::vector<CSettingsPage*> m_parents;
    QTreeWidget* m_tree;
    QStackedWidget* m_stack;
    QLabel* m_title;
    QLabel* m_description;
};
