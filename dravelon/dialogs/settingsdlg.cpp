// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/settingsdlg.h"

#include "dravelon/dialogs/settingsapplicationdlg.h"
#include "dravelon/dialogs/settingsassociationpage.h"
#include "dravelon/dialogs/settingscompressiondlg.h"
#include "dravelon/dialogs/settingsconfirmationdlg.h"
#include "dravelon/dialogs/settingsdiskaccessdlg.h"
#include "dravelon/dialogs/settingsfloppydiskdlg.h"
#include "dravelon/ui/controlid.h"

#include <QStackedWidget>

#include <algorithm>

CSettingsDlg::CSettingsDlg(const CSettings& settings, QWidget* parent)
    : CMyDialog(parent), m_result(settings),
      m_pages(LayOutPageTree(*this, QStringLiteral("File Association"))) {
    setObjectName(ControlName(225));
    setWindowTitle(QStringLiteral("Settings"));

    QStackedWidget* stack = m_pages.Stack();
    auto* application = new CSettingsApplicationDlg(settings, stack);
    AddPage(application, nullptr);
    AddPage(new CSettingsAssociationPage(settings, stack), application);
    AddPage(new CSettingsCompressionDlg(settings, stack), application);
    AddPage(new CSettingsConfirmationDlg(settings, stack), application);
    auto* diskAccess = new CSettingsDiskAccessDlg(settings, stack);
    AddPage(diskAccess, nullptr);
    AddPage(new CSettingsFloppyDiskDlg(settings, stack), diskAccess);
    m_pages.Start(this);

    // The page area is as large as the largest page needs, and no smaller
    // than the dialog's design size.
    const QFontMetrics metrics = fontMetrics();
    resize(std::max(sizeHint().width(), 418 * metrics.averageCharWidth() / 4),
           std::max(sizeHint().height(), 276 * metrics.height() / 8));
}

void CSettingsDlg::AddPage(CSettingsPage* page, CSettingsPage* parentPage) {
    m_pages.Add(page, parentPage);
    connect(page, &CSettingsPage::NeedsAttention, this, [this, page] { SelectPage(*page); });
}

void CSettingsDlg::accept() {
    // Every page is checked before any is taken, so that a refused value
    // leaves all settings as they were.
    for (CSettingsPage* page : Pages()) {
        if (!page->Check()) {
            return;
        }
    }
    for (const CSettingsPage* page : Pages()) {
        page->Apply(m_result);
    }
    CMyDialog::accept();
}
