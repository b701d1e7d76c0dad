// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexesettingsdlg.h"

#include "core/settings/selfexesettings.h"
#include "dravelon/dialogs/settingsbanner.h"
#include "dravelon/ssfeditor/selfexeaboutboxdlg.h"
#include "dravelon/ssfeditor/selfexediskdlg.h"
#include "dravelon/ssfeditor/selfexefloppydlg.h"
#include "dravelon/ssfeditor/selfexelicensedlg.h"
#include "dravelon/ssfeditor/selfexemaindlg.h"
#include "dravelon/ssfeditor/selfexeoptionsdlg.h"
#include "dravelon/ssfeditor/selfexepostdlg.h"
#include "dravelon/ssfeditor/selfexeupdatedlg.h"
#include "dravelon/ssfeditor/selfexewelcomedlg.h"
#include "dravelon/ssfeditor/selfexewindowsdlg.h"
#include "dravelon/ui/controlid.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

CSelfExeSettingsDlg::CSelfExeSettingsDlg(CSelfExeSettings& document, QWidget* parent)
    : CMyDialog(parent), m_document(document) {
    setObjectName(QStringLiteral("SkerrowSettings"));
    setWindowTitle(
        document.FilePath.empty()
            ? QStringLiteral("Skerrow Settings")
            : QStringLiteral("Skerrow Settings - %1").arg(QString::fromStdString(document.FilePath)));

    m_tree = Numbered(new QTreeWidget(this), 1057);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    // As wide as the longest nested caption; the page gets the rest.
    m_tree->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("Welcome Window")) + 60);

    const SettingsBanner banner(this);
    m_title = banner.title;
    m_description = banner.description;
    m_stack = Numbered(new QStackedWidget(this), 1058);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Numbered(buttons->button(QDialogButtonBox::Ok), 1);
    Numbered(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelfExeSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelfExeSettingsDlg::reject);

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

    auto* windows = new CSelfExeWindowsDlg(document, m_stack);
    AddPage(windows, nullptr);
    AddPage(new CSelfExeWelcomeDlg(document, m_stack), windows);
    AddPage(new CSelfExeLicenseDlg(document, m_stack), windows);
    AddPage(new CSelfExeUpdateDlg(document, m_stack), windows);
    AddPage(new CSelfExeMainDlg(document, m_stack), windows);
    AddPage(new CSelfExeAboutBoxDlg(document, m_stack), windows);
    auto* options = new CSelfExeOptionsDlg(document, m_stack);
    AddPage(options, nullptr);
    AddPage(new CSelfExeDiskDlg(document, m_stack), options);
    AddPage(new CSelfExeFloppyDlg(document, m_stack), options);
    AddPage(new CSelfExePostDlg(document, m_stack), options);
    m_tree->expandAll();

    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { PageChosen(item); });
    m_tree->setCurrentItem(m_items.front());
    PageChosen(m_items.front());

    // Room for the largest page and for the licence text to be read.
    const QFontMetrics metrics = fontMetrics();
    resize(std::max(sizeHint().width(), 120 * metrics.averageCharWidth()),
           std::max(sizeHint().height(), 30 * metrics.height()));
}

void CSelfExeSettingsDlg::AddPage(CSelfExePage* page, CSelfExePage* parentPage) {
    QTreeWidgetItem* item = nullptr;
    if (parentPage == nullptr) {
        item = new QTreeWidgetItem(m_tree, QStringList{page->Caption()});
    } else {
        const auto position = std::find(m_pages.begin(), m_pages.end(), parentPage) - m_pages.begin();
        item = new QTreeWidgetItem(m_items[static_cast<std::size_t>(position)], QStringList{page->Caption()});
    }
    m_stack->addWidget(page);
    m_pages.push_back(page);
    m_items.push_back(item);
    m_parents.push_back(parentPage);
}

void CSelfExeSettingsDlg::PageChosen(QTreeWidgetItem* item) {
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found == m_items.end()) {
        return;
    }
    const auto position = static_cast<std::size_t>(found - m_items.begin());
    CSelfExePage* page = m_pages[position];
    m_stack->setCurrentWidget(page);
    const CSelfExePage* parentPage = m_parents[position];
    m_title->setText(parentPage == nullptr ? page->Caption()
                                           : parentPage->Caption() + QStringLiteral(" - ") + page->Caption());
    m_description->setText(page->Description());
}

CSelfExePage* CSelfExeSettingsDlg::CurrentPage() const {
    return static_cast<CSelfExePage*>(m_stack->currentWidget());
}

void CSelfExeSettingsDlg::SelectPage(const CSelfExePage& page) {
    const auto found = std::find(m_pages.begin(), m_pages.end(), &page);
    if (found != m_pages.end()) {
        m_tree->setCurrentItem(m_items[static_cast<std::size_t>(found - m_pages.begin())]);
    }
}

void CSelfExeSettingsDlg::accept() {
    for (const CSelfExePage* page : m_pages) {
        page->Apply(m_document);
    }
    CMyDialog::accept();
}
