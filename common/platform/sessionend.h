// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

enum class SessionEnd { Restart, PowerOff, LogOff };

// Asks the system's session manager (systemd-logind on the system bus) to
// restart or power off the computer, or to end the session this process runs
// in. The session manager asks polkit, which may ask the user for a password.
// True when the request was taken; otherwise `error` holds the manager's answer.
// `busAddress` names another bus than the system bus (tests play the manager
// on a private one).
bool RequestSessionEnd(SessionEnd what, std::string& error, const std::string& busAddress = {});

} // namespace platform
