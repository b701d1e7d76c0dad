// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexesettingsdlg.h"

#include "core/settings/selfexesettings.h"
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

#include <QStackedWidget>

#include <algorithm>

// Builds the editor by creating the ten pages on the stacked widget from the document and placing
// them in the tree: Windows and Options at the top, the other eight beneath them. It then sizes
// the dialog. Every page reads the document only while it is constructed. accept walks the pages
// and lets each write its values back before closing, while Cancel goes through the base dialog
// and changes nothing.
CSelfExeSettingsDlg::CSelfExeSettingsDlg(CSelfExeSettings& document, QWidget* parent)
    : CMyDialog(parent), m_document(document),
      m_pages(LayOutPageTree(*this, QStringLiteral("Welcome Window"))) {
    setObjectName(QStringLiteral("SkerrowSettings"));
    setWindowTitle(
        document.FilePath.empty()
            ? QStringLiteral("Skerrow Settings")
            : QStringLiteral("Skerrow Settings - %1").arg(QString::fromStdString(document.FilePath)));

    QStackedWidget* stack = m_pages.Stack();
    auto* windows = new CSelfExeWindowsDlg(document, stack);
    m_pages.Add(windows, nullptr);
    m_pages.Add(new CSelfExeWelcomeDlg(document, stack), windows);
    m_pages.Add(new CSelfExeLicenseDlg(document, stack), windows);
    m_pages.Add(new CSelfExeUpdateDlg(document, stack), windows);
    m_pages.Add(new CSelfExeMainDlg(document, stack), windows);
    m_pages.Add(new CSelfExeAboutBoxDlg(document, stack), windows);
    auto* options = new CSelfExeOptionsDlg(document, stack);
    m_pages.Add(options, nullptr);
    m_pages.Add(new CSelfExeDiskDlg(document, stack), options);
    m_pages.Add(new CSelfExeFloppyDlg(document, stack), options);
    m_pages.Add(new CSelfExePostDlg(document, stack), options);
    m_pages.Start(this);

    // Room for the largest page and for the licence text to be read.
    const QFontMetrics metrics = fontMetrics();
    // With an average character width of 7 and a line height of 16, the dialog opens at least 840
    // by 480 pixels, or larger when its layout asks for more.
    resize(std::max(sizeHint().width(), 120 * metrics.averageCharWidth()),
           std::max(sizeHint().height(), 30 * metrics.height()));
}

void CSelfExeSettingsDlg::accept() {
    // Pages apply in the order Pages returns them, all before the base accept closes the dialog.
    for (const CSelfExePage* page : Pages()) {
        page->Apply(m_document);
    }
    CMyDialog::accept();
}
