// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/mydialog.h"

#include <vector>

class CSelfExePage;
class CSelfExeSettings;
class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The wizard settings editor: the ten pages in a tree on the left, the chosen
// page under a banner with its title and description. Each page works on a
// copy of the document's values; OK writes every page's values into the
// document, Cancel leaves it as it was.
class CSelfExeSettingsDlg final : public CMyDialog {
    Q_OBJECT

public:
    explicit CSelfExeSettingsDlg(CSelfExeSettings& document, QWidget* parent = nullptr);

    const std::vector<CSelfExePage*>& Pages() const { return m_pages; }
    CSelfExePage* CurrentPage() const;
    void SelectPage(const CSelfExePage& page);

public slots:
    void accept() override;

private:
    void AddPage(CSelfExePage* page, CSelfExePage* parentPage);
    void PageChosen(QTreeWidgetItem* item);

    CSelfExeSettings& m_document;
    std::vector<CSelfExePage*> m_pages;
    std::vector<QTreeWidgetItem*> m_items;
    std::vector<CSelfExePage*> m_parents;
    QTreeWidget* m_tree;
    QStackedWidget* m_stack;
    QLabel* m_title;
    QLabel* m_description;
};
