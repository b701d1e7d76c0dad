// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QStackedWidget>
#include <QString>
#include <QTreeWidget>

#include <algorithm>
#include <cstddef>
#include <vector>

class QDialog;

// The frame of a dialog whose pages are chosen in a tree on its left: the tree
// (control 1057) as wide as its longest caption needs, the chosen page (in the
// stack, 1058) under a banner with its title and description, and OK (1) and
// Cancel (2) wired to the dialog's accept and reject.
struct PageTreeLayout {
    QTreeWidget* tree;
    QStackedWidget* stack;
    QLabel* title;
    QLabel* description;
};
PageTreeLayout LayOutPageTree(QDialog& dialog, const QString& widestCaption);

// The pages of such a frame, each under its parent page or at the top, and the
// one shown. `Page` is a widget with Caption() and Description().
template <typename Page>
class PageTree {
public:
    explicit PageTree(const PageTreeLayout& layout) : m_layout(layout) {}

    // Where the pages are created.
    QStackedWidget* Stack() const { return m_layout.stack; }

    void Add(Page* page, Page* parentPage) {
        QTreeWidgetItem* item =
            parentPage == nullptr
                ? new QTreeWidgetItem(m_layout.tree, QStringList{page->Caption()})
                : new QTreeWidgetItem(m_items[IndexOf(parentPage)], QStringList{page->Caption()});
        m_layout.stack->addWidget(page);
        m_pages.push_back(page);
        m_items.push_back(item);
        m_parents.push_back(parentPage);
    }

    // Once every page is added: the whole tree open, the first page shown, and
    // the page the user picks shown from then on. `context` ends the following.
    void Start(QObject* context) {
        m_layout.tree->expandAll();
        QObject::connect(m_layout.tree, &QTreeWidget::currentItemChanged, context,
                         [this](QTreeWidgetItem* item, QTreeWidgetItem*) { Show(item); });
        m_layout.tree->setCurrentItem(m_items.front());
        Show(m_items.front());
    }

    const std::vector<Page*>& Pages() const { return m_pages; }
    Page* Current() const { return static_cast<Page*>(m_layout.stack->currentWidget()); }
    void Select(const Page& page) {
        if (const std::size_t at = IndexOf(&page); at < m_items.size()) {
            m_layout.tree->setCurrentItem(m_items[at]);
        }
    }
    // "Parent - Caption" for a page under another, the caption alone at the top.
    QString Title(const Page& page) const {
        const std::size_t at = IndexOf(&page);
        const Page* parentPage = at < m_parents.size() ? m_parents[at] : nullptr;
        return parentPage == nullptr ? page.Caption()
                                     : parentPage->Caption() + QStringLiteral(" - ") + page.Caption();
    }

private:
    std::size_t IndexOf(const Page* page) const {
        return static_cast<std::size_t>(std::find(m_pages.begin(), m_pages.end(), page) - m_pages.begin());
    }
    void Show(QTreeWidgetItem* item) {
        const auto found = std::find(m_items.begin(), m_items.end(), item);
        if (found == m_items.end()) {
            return;
        }
        Page* page = m_pages[static_cast<std::size_t>(found - m_items.begin())];
        m_layout.stack->setCurrentWidget(page);
        m_layout.title->setText(Title(*page));
        m_layout.description->setText(page->Description());
    }

    PageTreeLayout m_layout;
    std::vector<Page*> m_pages;
    std::vector<QTreeWidgetItem*> m_items;
    std::vector<Page*> m_parents;
};
