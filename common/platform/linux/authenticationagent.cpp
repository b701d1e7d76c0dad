// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/authenticationagent.h"

#include "platform/uniquefd.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// The descriptor the agent closes once it has registered itself.
constexpr int kNotifyFd = 3;
// How long the start waits for the agent to register.
constexpr int kRegisterMilliseconds = 5000;

long long NowMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool HasControllingTerminal() {
    UniqueFd tty;
    return OpenRetrying("/dev/tty", O_RDONLY | O_NOCTTY, tty) == 0;
}

} // namespace

TerminalAuthenticationAgent::TerminalAuthenticationAgent() {
    // Root opens every device itself; without a terminal nobody could answer.
    if (::geteuid() != 0 && HasControllingTerminal()) {
        Start("pkttyagent");
    }
}

TerminalAuthenticationAgent::TerminalAuthenticationAgent(const std::string& program) {
    Start(program);
}

TerminalAuthenticationAgent::~TerminalAuthenticationAgent() {
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void TerminalAuthenticationAgent::Start(const std::string& program) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    // The agent's end becomes its descriptor 3, open across the exec (a dup2 onto
    // itself would leave it closing on exec).
    if (writeEnd.Get() == kNotifyFd) {
        writeEnd.Reset(::fcntl(kNotifyFd, F_DUPFD_CLOEXEC, kNotifyFd + 1));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), kNotifyFd);
    const std::string pid = std::to_string(::getpid());
    const std::string notify = std::to_string(kNotifyFd);
    // Registered for this process alone, the agent is the one polkit asks for
    // this process's requests: the password is typed where the command was
    // given. (As a fallback it would be asked only inside a login session that
    // polkit knows, and a user without one would get no prompt at all.)
    std::vector<const char*> argv = {program.c_str(), "--process",    pid.c_str(),
                                     "--notify-fd",   notify.c_str(), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, program.c_str(), &actions, nullptr,
                                       const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.Reset();
    if (spawned != 0) {
        return;
    }
    m_pid = child;
    // The pipe ends when the agent has registered itself or has ended.
    const long long deadline = NowMilliseconds() + kRegisterMilliseconds;
    for (;;) {
        const long long left = deadline - NowMilliseconds();
        if (left <= 0) {
            break;
        }
        pollfd wait{readEnd.Get(), POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        char byte;
        if (ready <= 0 || ::read(readEnd.Get(), &byte, 1) <= 0) {
            break;
        }
    }
    if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1; // it could not register (no terminal, no bus)
    }
}

} // namespace platform
