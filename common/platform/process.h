// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// The full path of `name` found in the folders of PATH (a name holding a "/"
// is taken as it is when it names an executable file); empty when none.
std::string FindProgram(const std::string& name);

// True when the process runs with the administrator's rights.
bool IsAdministrator();

// A program started without a shell: its arguments reach it exactly as given.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `argv[0]` (a full path) with the arguments after it and this
    // process's environment. 0 or an errno value.
    int Start(const std::vector<std::string>& argv);
    // A descriptor that becomes readable when the child has ended, for event
    // loops; -1 when the system has none to give.
    int Descriptor() const { return m_pidfd; }
    // Waits up to `timeoutMs` milliseconds (-1: as long as it takes) for the
    // child's end. True once it has ended, with its exit code (128 + the signal
    // number when a signal ended it).
    bool Wait(int timeoutMs, int& exitCode);

private:
    pid_t m_pid = -1;
    int m_pidfd = -1;
};

} // namespace platform
