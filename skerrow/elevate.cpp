// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/elevate.h"

#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/wizard/elevation.h"
#include "core/wizard/stubmessages.h"
#include "platform/instancechecker.h"
#include "platform/process.h"
#include "platform/systemerror.h"

#include <poll.h>

std::optional<int> ElevateIfWanted(const ElevationFacts& facts, CInstanceChecker& checker,
                                   UserInterface& ui) {
    const ElevationPlan plan = PlanElevation(facts);
    // Stay and Unable both go on without a second process; Unable also warns, with the reason's
    // own text inside the general message.
    switch (plan.decision) {
    case ElevationDecision::Stay:
        return std::nullopt;
    case ElevationDecision::Unable:
        ui.ShowMessage(UiTextNumber(kMsgCannotElevate, UiTextNumber(plan.reason)), MessageIcon::Warning);
        return std::nullopt;
    case ElevationDecision::Elevate:
        break;
    }
    platform::ChildProcess child;
    // A nonzero result is a system error number, turned into text for the warning; the stub then
    // goes on with its own rights.
    if (const int error = child.Start(plan.command); error != 0) {
        ui.ShowMessage(UiTextNumber(kMsgCannotElevate, UiTextNumber(kMsgElevationFailed, plan.command.front(),
                                                                    platform::SystemErrorText(
                                                                        static_cast<std::uint32_t>(error)))),
                       MessageIcon::Warning);
        return std::nullopt;
    }
    // The copy with the rights is the wizard now; this process stands for it.
    checker.PublishOwnWindow();
    int exitCode = 0;
    // Wait with 0 only checks. Between checks poll sleeps until either descriptor has input, or
    // wakes every 200 ms when the child has none, because poll skips a negative descriptor.
    while (!child.Wait(0, exitCode)) {
        pollfd ready[2] = {{child.Descriptor(), POLLIN, 0}, {checker.Descriptor(), POLLIN, 0}};
        ::poll(ready, 2, child.Descriptor() >= 0 ? -1 : 200);
        if ((ready[1].revents & POLLIN) != 0) {
            // The hand-over from a further start is read and dropped, which lets that start end
            // quietly.
            CInstanceChecker::HandOver ignored;
            checker.ReceiveHandOver(ignored);
        }
    }
    // Any exit other than a refusal is the elevated copy's own result and becomes the stub's.
    if (!ElevationRefused(exitCode)) {
        return exitCode;
    }
    if (plan.required) {
        ui.ShowMessage(UiTextNumber(kMsgElevationRefused), MessageIcon::Error);
        return 0;
    }
    return std::nullopt;
}
