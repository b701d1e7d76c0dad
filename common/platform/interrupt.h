// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Catches Ctrl-C (SIGINT) while it exists, so that a terminal user can cancel an
// operation the way the Cancel button does; SIGTERM and SIGHUP (a closed
// terminal, `timeout`) count as the same interrupt. The first interrupt only
// sets a flag that the program polls. A second interrupt while the first is
// still pending ends the process at once, as the uncaught signal would: the
// escape for a user who cannot wait for a clean stop.
//
// The handler is installed without SA_RESTART, so a blocking read on a terminal
// returns EINTR and a question can notice the interrupt. One catcher at a time.
class InterruptCatcher {
public:
    InterruptCatcher();
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

    bool Installed() const { return m_installed; }

private:
    bool m_installed = false;
};

// True when an interrupt arrived that nobody has taken yet.
bool InterruptPending();
// Takes a pending interrupt: true when there was one. The next Ctrl-C then
// counts as a first one again.
bool TakeInterrupt();

} // namespace platform
