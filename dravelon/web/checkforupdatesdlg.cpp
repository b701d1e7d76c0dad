// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/web/checkforupdatesdlg.h"

#include "core/frontend/uitext.h"
#include "dravelon/settings/placementstore.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/web/siteaddress.h"
#include "dravelon/web/versionhistorybrowser.h"
#include "dravelon/web/webforms.h"
#include "dravelon/web/webmessages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Settings key under which InitDialog restores and done saves the window's placement, so both read
// and write the same entry.
constexpr const char* kPlacementKey = "Settings/Check For Updates";

} // namespace

// Builds the window with a placeholder text in the browser; no request is sent here, since
// InitDialog starts the post.
CCheckForUpdatesDlg::CCheckForUpdatesDlg(QWidget* parent, WebLimits limits)
    : CMyDialog(parent), m_post(this, limits) {
    setObjectName(ControlName(190));
    setWindowTitle(QStringLiteral("Check For Updates"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    auto* group = Numbered(new QGroupBox(QStringLiteral("Version History"), this), 1187);
    m_browser = Numbered(new CVersionHistoryBrowser(group), 1019);
    // Shown until Answered replaces it with the page, a status message or an error text.
    m_browser->setPlainText(QString::fromStdString(UiTextNumber(kMsgRetrievingHistory)));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_browser);

    auto* close = Numbered(new QPushButton(QStringLiteral("Close"), this), 1);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    // kDesignWidth by kDesignHeight is only the starting size; the placement restored in
    // InitDialog can replace it.
    resize(kDesignWidth, kDesignHeight);
}

void CCheckForUpdatesDlg::InitDialog() {
    CMyDialog::InitDialog();
    RestorePlacement(LoadPlacement(kPlacementKey), true, true);
    // One endpoint serves both as the post's target and as the browser's base, so relative links
    // in the page resolve against the server.
    const QUrl endpoint = ServerEndpoint();
    m_browser->SetBaseAddress(endpoint);
    m_post.Start(endpoint, QByteArray::fromStdString(webforms::UpdateCheckBody()),
                 [this](const WebAnswer& answer) { Answered(answer); });
}

// A success shows the body as HTML; an answer whose status is not a success names the server and
// the status; any other outcome shows the post's error text. Every path sets m_loaded and emits
// PageLoaded.
void CCheckForUpdatesDlg::Answered(const WebAnswer& answer) {
    if (answer.Succeeded()) {
        m_browser->setHtml(QString::fromUtf8(answer.body));
    } else if (answer.outcome == WebAnswer::Outcome::Answered) {
        m_browser->setPlainText(QString::fromStdString(
            UiTextNumber(kMsgHistoryStatus, ServerName(ServerEndpoint()), answer.status)));
    } else {
        m_browser->setPlainText(QString::fromStdString(answer.error));
    }
    m_loaded = true;
    emit PageLoaded();
}

void CCheckForUpdatesDlg::done(int result) {
    // Accept, reject and any other close pass through done, so a request still pending is
    // cancelled before the placement is saved.
    m_post.Cancel();
    SavePlacement(kPlacementKey, Placement(), true, true);
    CMyDialog::done(result);
}
