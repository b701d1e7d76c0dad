// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/web/weeklyupdatecheck.h"

#include "core/frontend/uitext.h"
#include "dravelon/ui/messageboxui.h"
#include "dravelon/web/connectiontest.h"
#include "dravelon/web/lastupdatecheck.h"
#include "dravelon/web/siteaddress.h"
#include "dravelon/web/webforms.h"
#include "dravelon/web/webmessages.h"

#include <utility>

// The check is a child of the window, so it is destroyed with it. m_window becomes null if the
// window goes first. The CWebPost member is parented to this object.
CWeeklyUpdateCheck::CWeeklyUpdateCheck(QWidget* window, std::function<void()> moreInformation,
                                       WebLimits limits)
    : QObject(window), m_window(window), m_moreInformation(std::move(moreInformation)), m_post(this, limits) {
}

// When no check is due, or the machine is offline, nothing starts and Ended is not emitted. The
// start time `now` is captured, so the record holds the time the check began, not the time the
// answer arrived.
bool CWeeklyUpdateCheck::StartWhenDue(std::uint64_t now) {
    if (!webforms::UpdateCheckDue(ReadLastUpdateCheck(), now) || !InternetConnected()) {
        return false;
    }
    m_post.Start(ServerEndpoint(), QByteArray::fromStdString(webforms::UpdateCheckBody()),
                 [this, now](const WebAnswer& answer) { Answered(answer, now); });
    return true;
}

// Only a 2xx answer is recorded. A failure, or any other status, ends the check silently and
// leaves the record alone.
void CWeeklyUpdateCheck::Answered(const WebAnswer& answer, std::uint64_t now) {
    if (!answer.Succeeded()) {
        emit Ended();
        return;
    }
    // Recorded before the question: a program closed while it is open has
    // still had its check.
    WriteLastUpdateCheck(static_cast<std::uint32_t>(now));
    // A 2xx body with no readable version still counts as a check, because the record was already
    // written above. Only the question is skipped.
    const std::optional<std::string> version = webforms::LatestVersion(answer.body.toStdString());
    if (version && webforms::DiffersFromProgram(*version) && m_window != nullptr) {
        WidgetUserInterface ui(m_window);
        if (ui.AskYesNo(UiTextNumber(kMsgNewVersion, *version)) && m_moreInformation) {
            m_moreInformation();
        }
    }
    emit Ended();
}
