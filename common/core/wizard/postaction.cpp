// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wizard/postaction.h"

#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/wizard/stubmessages.h"

// Each case gives {action, message, ask}: even codes ask and odd codes tell, and 1 exits with no
// text. Zero, negative codes and codes above 7 fall to the default None plan.
PostActionPlan PlanPostAction(std::int32_t code) {
    switch (code) {
    case 1:
        return {SessionAction::Exit, 0, false};
    case 2:
        return {SessionAction::Restart, kMsgAskRestart, true};
    case 3:
        return {SessionAction::Restart, kMsgTellRestart, false};
    case 4:
        return {SessionAction::LogOff, kMsgAskLogOff, true};
    case 5:
        return {SessionAction::LogOff, kMsgTellLogOff, false};
    case 6:
        return {SessionAction::PowerOff, kMsgAskPowerOff, true};
    case 7:
        return {SessionAction::PowerOff, kMsgTellPowerOff, false};
    default:
        return {};
    }
}

std::optional<int> RunPostAction(std::int32_t code, UserInterface& ui, SessionControl& session) {
    const PostActionPlan plan = PlanPostAction(code);
    // None keeps the wizard running, and Exit ends with 1 without any text or session request;
    // only the three session actions go on past this switch.
    switch (plan.action) {
    case SessionAction::None:
        return std::nullopt;
    case SessionAction::Exit:
        return 1;
    case SessionAction::Restart:
    case SessionAction::LogOff:
    case SessionAction::PowerOff:
        break;
    }
    if (plan.ask) {
        // A No returns before the session is asked for anything; a telling plan only shows its
        // notice and goes on.
        if (!ui.AskYesNo(UiTextNumber(plan.message))) {
            return std::nullopt;
        }
    } else {
        ui.ShowMessage(UiTextNumber(plan.message), MessageIcon::Information);
    }
    std::string error;
    if (!session.Request(plan.action, error)) {
        // PowerOff is the only action left in the last branch, since None and Exit have already
        // returned; the system's error text is put into the message.
        const int failed = plan.action == SessionAction::Restart  ? kMsgRestartFailed
                           : plan.action == SessionAction::LogOff ? kMsgLogOffFailed
                                                                  : kMsgPowerOffFailed;
        ui.ShowMessage(UiTextNumber(failed, error), MessageIcon::Error);
    }
    // The stub ends with 1 whether or not the request was taken.
    return 1;
}
