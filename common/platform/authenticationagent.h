// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// A text authentication agent of polkit (pkttyagent) for the running process
// while the object lives: when the desktop's disk service needs the user's
// password for this process, it is asked for on the terminal (also where a
// desktop's agent runs: the command was given here). The agent is started
// only for a process without root rights that has a controlling terminal (it
// reads the password from there); otherwise nothing happens, and polkit
// refuses what it would have had to ask.
class TerminalAuthenticationAgent {
public:
    TerminalAuthenticationAgent();
    // Starts `program` as the agent whatever the process is, with the agent's
    // arguments; for tests.
    explicit TerminalAuthenticationAgent(const std::string& program);
    // Ends the agent and waits for it.
    ~TerminalAuthenticationAgent();
    TerminalAuthenticationAgent(const TerminalAuthenticationAgent&) = delete;
    TerminalAuthenticationAgent& operator=(const TerminalAuthenticationAgent&) = delete;

    // True when the agent was started and had registered itself (or run on
    // without saying so) when the start-up wait ended.
    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

private:
    void Start(const std::string& program);

    pid_t m_pid = -1;
};

} // namespace platform
