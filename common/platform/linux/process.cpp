// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

bool IsExecutableFile(const std::string& path) {
    // access checks with the real user and group IDs, not the effective ones.
    return ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    // A name with a slash is taken as a path, as a shell does, and PATH is not searched.
    if (name.find('/') != std::string::npos) {
        return IsExecutableFile(name) ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    // With PATH unset or empty, a fixed list of three folders is searched.
    std::istringstream folders(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // Empty entries are skipped, so "::" never searches the current folder.
        if (folder.empty()) {
            continue;
        }
        const std::string candidate = folder + "/" + name;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

bool IsAdministrator() {
    return ::geteuid() == 0;
}

ChildProcess::~ChildProcess() {
    if (m_pidfd >= 0) {
        ::close(m_pidfd);
    }
    // A child still running keeps running; it is reaped when this process ends.
}

int ChildProcess::Start(const std::vector<std::string>& argv) {
    // Start is refused while an earlier child has not been reaped by Wait.
    if (argv.empty() || m_pid > 0) {
        return EINVAL;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    // args[0] is run as the path given, without a PATH search, so callers pass a full path such as
    // one from FindProgram.
    const int error = ::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (error != 0) {
        return error;
    }
    m_pid = pid;
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    // Failing to get a pidfd still leaves the child started; Wait then relies on waitpid alone.
    m_pidfd = fd >= 0 ? static_cast<int>(fd) : -1;
    return 0;
}

bool ChildProcess::Wait(int timeoutMs, int& exitCode) {
    if (m_pid <= 0) {
        return false;
    }
    // The pidfd turns readable when the child ends. Poll waits up to timeoutMs, or without limit
    // when it is negative, so the non-blocking waitpid below finds the exit.
    if (timeoutMs != 0 && m_pidfd >= 0) {
        pollfd ready{m_pidfd, POLLIN, 0};
        while (::poll(&ready, 1, timeoutMs) < 0 && errno == EINTR) {
        }
    }
    int status = 0;
    pid_t got;
    do {
        // Without a pidfd and with a nonzero timeout, waitpid blocks until the child ends,
        // whatever the timeout; a timeout of 0 only checks.
        got = ::waitpid(m_pid, &status, timeoutMs != 0 && m_pidfd < 0 ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got != m_pid) {
        return false;
    }
    m_pid = -1;
    // A child ended by a signal gives 128 plus the signal number, so SIGKILL (9) gives 137.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return true;
}

} // namespace platform
