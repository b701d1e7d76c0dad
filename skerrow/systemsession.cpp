// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/systemsession.h"

#include "platform/sessionend.h"

// Restart, PowerOff and LogOff go to the platform's session-end request, which fills `error` on
// failure. None and Exit ask for nothing and report success, leaving `error` untouched.
bool SystemSession::Request(SessionAction action, std::string& error) {
    switch (action) {
    case SessionAction::Restart:
        return platform::RequestSessionEnd(platform::SessionEnd::Restart, error);
    case SessionAction::PowerOff:
        return platform::RequestSessionEnd(platform::SessionEnd::PowerOff, error);
    case SessionAction::LogOff:
        return platform::RequestSessionEnd(platform::SessionEnd::LogOff, error);
    case SessionAction::None:
    case SessionAction::Exit:
        break;
    }
    return true;
}
