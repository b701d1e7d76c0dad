// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/runtimefolder.h"

#include <optional>
#include <string>

// Keeps one window of a program per user session and hands the text of a
// second start (its first argument) over to the window that is already open.
// Both programs use it, each under its own instance name.
//
// In the user's runtime folder, a lock file "CInstanceChecker_<name>.lock"
// serialises start-ups: a process holds it from LockStartup until it has
// published its window or handed its text over. Publishing means listening on
// the Unix socket "CInstanceChecker_<name>.socket" there; a second process
// connects to it, sends its text and waits until the first has taken it. The
// checker draws nothing: the program watches Descriptor() in its event loop,
// calls ReceiveHandOver when it becomes readable, and brings its window to the
// front.
class CInstanceChecker {
public:
    // What a second start handed over: its text, or none at all.
    struct HandOver {
        std::optional<std::string> text;
    };

    explicit CInstanceChecker(std::string instanceName);
    ~CInstanceChecker();
    CInstanceChecker(const CInstanceChecker&) = delete;
    CInstanceChecker& operator=(const CInstanceChecker&) = delete;

    const std::string& InstanceName() const { return m_name; }

    // Takes the start-up lock, waiting as long as another process of this
    // instance name holds it (it is starting, or it runs a command line). 0 or
    // an errno value.
    int LockStartup();
    void ReleaseStartupLock() { m_startupLock.Unlock(); }
    bool HoldsStartupLock() const { return m_startupLock.Locked(); }

    // Whether another process has published its window under this name.
    bool PreviousInstanceRunning() const;

    // Sends `text` (none: an empty hand-over) to the published window and waits
    // until it has taken it, then releases the start-up lock. False when no
    // window took it.
    bool ActivatePreviousInstance(const std::optional<std::string>& text);

    // Publishes this process's window: 1 done (the start-up lock is released,
    // a waiting second start goes on); 0 when another window is published or
    // the socket cannot be made.
    int PublishOwnWindow();
    // The listening socket once published, else -1.
    int Descriptor() const { return m_listener; }

    // Takes one waiting hand-over from the socket. False when none was waiting
    // or it was broken off; a hand-over from another user is refused.
    bool ReceiveHandOver(HandOver& handOver);

    // How long a second start waits for the first to take its text, and the
    // first for the text to arrive, in milliseconds.
    static constexpr int kHandOverTimeoutMs = 5000;
    // Longest text taken; a program's first argument is far shorter.
    static constexpr std::size_t kMaxTextBytes = 1 << 20;

private:
    std::string SocketPath() const;

    std::string m_name;
    platform::RuntimeLockFile m_startupLock;
    int m_listener = -1;
    std::string m_socketPath; // the published socket, removed again at the end
};
