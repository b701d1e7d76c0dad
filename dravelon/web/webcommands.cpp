// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/web/webcommands.h"

#include "core/frontend/uitext.h"
#include "dravelon/ui/messageboxui.h"
#include "dravelon/web/checkforupdatesdlg.h"
#include "dravelon/web/connectiontest.h"
#include "dravelon/web/feedbackdlg.h"
#include "dravelon/web/siteaddress.h"
#include "dravelon/web/systemfields.h"
#include "dravelon/web/webforms.h"
#include "dravelon/web/webmessages.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// True when connected; otherwise the user is told.
bool Connected(WidgetUserInterface& ui) {
    // Checked before any dialog is built, so on an unconnected machine the user sees only this
    // message.
    if (InternetConnected()) {
        return true;
    }
    ui.ShowMessage(UiTextNumber(kMsgNotConnected), MessageIcon::None);
    return false;
}

} // namespace

void RunCheckForUpdates(QWidget* parent) {
    WidgetUserInterface ui(parent);
    if (!Connected(ui)) {
        return;
    }
    // Modal; the dialog sends its own request from InitDialog and returns here when it is closed.
    CCheckForUpdatesDlg dialog(parent);
    dialog.exec();
}

void RunOnlineSupport(QWidget* parent) {
    WidgetUserInterface ui(parent);
    // When the user cancels the question, the command ends as it does without a connection, and
    // nothing is opened.
    if (!Connected(ui) || !ui.AskOkCancel(UiTextNumber(kMsgOpenBrowser))) {
        return;
    }
    // Built on SiteAddress, so an address from the environment also changes the support page.
    const std::string address = webforms::SupportAddress(SiteAddress().toStdString());
    // Whether a browser took it is not known for certain and not reported.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

void RunFeedback(QWidget* parent) {
    WidgetUserInterface ui(parent);
    if (!Connected(ui)) {
        return;
    }
    // The system facts are gathered once, when the form opens, and are sent with every submission
    // from it.
    CFeedbackDlg dialog(RunningSystemFields(), parent);
    dialog.exec();
}
