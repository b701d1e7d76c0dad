// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/settingsdlg.h"

#include "dravelon/dialogs/settingsapplicationdlg.h"
#include "dravelon/dialogs/settingsassociationpage.h"
#include "dravelon/dialogs/settingsbanner.h"
#include "dravelon/dialogs/settingscompressiondlg.h"
#include "dravelon/dialogs/settingsconfirmationdlg.h"
#include "dravelon/dialogs/settingsdiskaccessdlg.h"
#include "dravelon/dialogs/settingsfloppydiskdlg.h"
#include "dravelon/ui/controlid.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

CSettingsDlg::CSettingsDlg(const CSettings& settings, QWidget* parent)
    : CMyDialog(parent), m_result(settings) {
    setObjectName(ControlName(225));
    setWindowTitle(QStringLiteral("Settings"));

    m_tree = Numbered(new QTreeWidget(this), 1057);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    // The tree is as wide as its longest nested caption; the page gets the rest.
    m_tree->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("File Association")) + 60);

    const SettingsBanner banner(this);
    m_title = banner.title;
    m_description = banner.description;

    m_stack = Numbered(new QStackedWidget(this), 1058);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Numbered(buttons->button(QDialogButtonBox::Ok), 1);
    Numbered(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSettingsDlg::reject);

    auto* right = new QVBoxLayout;
    right->setSpacing(3);
    right->addWidget(banner.frame);
    right->addWidget(m_stack, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_tree);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    auto* application = new CSettingsApplicationDlg(settings, m_stack);
    AddPage(application, nullptr);
    AddPage(new CSettingsAssociationPage(settings, m_stack), application);
    AddPage(new CSettingsCompressionDlg(settings, m_stack), application);
    AddPage(new CSettingsConfirmationDlg(settings, m_stack), application);
    auto* diskAccess = new CSettingsDiskAccessDlg(settings, m_stack);
    AddPage(diskAccess, nullptr);
    AddPage(new CSettingsFloppyDiskDlg(settings, m_stack), diskAccess);
    m_tree->expandAll();

    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { PageChosen(item); });
    m_tree->setCurrentItem(m_items.front());
    PageChosen(m_items.front());

    // The page area is as large as the largest page needs, and no smaller
    // than the dialog's design size.
    const QFontMetrics metrics = fontMetrics();
    resize(std::max(sizeHint().width(), 418 * metrics.averageCharWidth() / 4),
           std::max(sizeHint().height(), 276 * metrics.height() / 8));
}

void CSettingsDlg::AddPage(CSettingsPage* page, CSettingsPage* parentPage) {
    QTreeWidgetItem* item = nullptr;
    if (parentPage == nullptr) {
        item = new QTreeWidgetItem(m_tree, QStringList{page->Caption()});
    } else {
        const auto position = std::find(m_pages.begin(), m_pages.end(), parentPage) - m_pages.begin();
        item = new QTreeWidgetItem(m_items[static_cast<std::size_t>(position)], QStringList{page->Caption()});
    }
    m_stack->addWidget(page);
    connect(page, &CSettingsPage::NeedsAttention, this, [this, page] { SelectPage(*page); });
    m_pages.push_back(page);
    m_items.push_back(item);
    m_parents.push_back(parentPage);
}

void CSettingsDlg::PageChosen(QTreeWidgetItem* item) {
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found == m_items.end()) {
        return;
    }
    CSettingsPage* page = m_pages[static_cast<std::size_t>(found - m_items.begin())];
    m_stack->setCurrentWidget(page);
    m_title->setText(Title(*page));
    m_description->setText(page->Description());
}

CSettingsPage* CSettingsDlg::CurrentPage() const {
    return static_cast<CSettingsPage*>(m_stack->currentWidget());
}

QString CSettingsDlg::Title(const CSettingsPage& page) const {
    const auto position =
        static_cast<std::size_t>(std::find(m_pages.begin(), m_pages.end(), &page) - m_pages.begin());
    const CSettingsPage* parentPage = position < m_parents.size() ? m_parents[position] : nullptr;
    return parentPage == nullptr ? page.Caption()
                                 : parentPage->Caption() + QStringLiteral(" - ") + page.Caption();
}

void CSettingsDlg::SelectPage(const CSettingsPage& page) {
    const auto found = std::find(m_pages.begin(), m_pages.end(), &page);
    if (found != m_pages.end()) {
        m_tree->setCurrentItem(m_items[static_cast<std::size_t>(found - m_pages.begin())]);
    }
}

void CSettingsDlg::accept() {
    // Every page is checked before any is taken, so that a refused value
    // leaves all settings as they were.
    for (CSettingsPage* page : m_pages) {
        if (!page->Check()) {
            return;
        }
    }
    for (const CSettingsPage* page : m_pages) {
        page->Apply(m_result);
    }
    CMyDialog::accept();
}
