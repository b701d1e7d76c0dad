// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminalsession.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Declared here so that Start can copy the test process's own environment into the child's.
extern char** environ;

namespace {

// Wide enough that the progress line is never cut.
constexpr unsigned short kColumns = 300;

} // namespace

// Kill first ends and reaps a program that is still running. After Finish has reaped it, m_pid is
// -1 and Kill does nothing, so only the master descriptor is closed.
TerminalSession::~TerminalSession() {
    Kill();
    if (m_master >= 0) {
        ::close(m_master);
    }
}

bool TerminalSession::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                            std::string& error) {
    // Everything the child needs is prepared before the fork.
    std::vector<std::string> arguments = argv;
    // cargv holds pointers into the strings of the local copy `arguments`, which must stay
    // unchanged until execve. Nothing is added to `arguments` after this loop, so the pointers
    // stay valid.
    std::vector<char*> cargv;
    for (std::string& argument : arguments) {
        cargv.push_back(argument.data());
    }
    cargv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        variables.emplace_back(*e);
    }
    // The given variables are appended after the inherited ones. A name the test process already
    // has therefore appears twice in the child's environment.
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> cenv;
    for (std::string& variable : variables) {
        cenv.push_back(variable.data());
    }
    cenv.push_back(nullptr);

    winsize size{};
    size.ws_col = kColumns;
    size.ws_row = 50;
    // In the parent, forkpty stores the master side in m_master. In the child, the slave side
    // becomes the controlling terminal and the standard streams, sized 50 rows by kColumns
    // columns.
    m_pid = ::forkpty(&m_master, nullptr, nullptr, &size);
    if (m_pid < 0) {
        error = std::string("forkpty: ") + std::strerror(errno);
        return false;
    }
    if (m_pid == 0) {
        // The child: a new session whose controlling terminal is the pty, with
        // the default handling of SIGINT whatever the test process does.
        ::signal(SIGINT, SIG_DFL);
        ::execve(cargv[0], cargv.data(), cenv.data());
        ::_exit(127);
    }
    return true;
}

// The result is true both when data was read and when `wait` passed with nothing to read, so
// callers keep waiting. It is false only on a poll error, an error from read, or the end of the
// output.
bool TerminalSession::ReadSome(std::chrono::milliseconds wait) {
    pollfd p{m_master, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, static_cast<int>(wait.count()));
    } while (rc < 0 && errno == EINTR);
    // rc 0 means a timeout and gives true. A negative rc other than EINTR gives false.
    if (rc <= 0) {
        return rc == 0; // nothing yet
    }
    char buffer[4096];
    ssize_t n;
    do {
        n = ::read(m_master, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        return false; // EIO: every copy of the terminal's other end is closed
    }
    m_output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool TerminalSession::WaitFor(const std::string& text, std::chrono::milliseconds limit, std::size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Only a match that starts at or after `from` counts. A match that begins before `from` and
    // runs past it is not found.
    while (m_output.find(text, std::min(from, m_output.size())) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Each read waits at most 100 ms, so the deadline is checked again often; a limit of 250
        // ms gives waits of 100, 100 and 50 ms. Once time is up or the output has ended, one last
        // search decides the result.
        if (left.count() <= 0 || !ReadSome(std::min(left, std::chrono::milliseconds(100)))) {
            return m_output.find(text, std::min(from, m_output.size())) != std::string::npos;
        }
    }
    return true;
}

bool TerminalSession::Interrupt() {
    // The line discipline turns this byte into SIGINT for the foreground process group only while
    // ISIG is set. A program that cleared ISIG reads the byte as input instead.
    const char interrupt = 0x03; // the default VINTR
    return ::write(m_master, &interrupt, 1) == 1;
}

bool TerminalSession::Signal(int signal) {
    // The m_pid check keeps kill from getting -1 after a reap, because kill(-1, …) would signal
    // every process the caller may signal.
    return m_pid > 0 && ::kill(m_pid, signal) == 0;
}

std::optional<int> TerminalSession::Finish(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Output is read between the WNOHANG checks so that the child never blocks on a full terminal
    // buffer and fails to exit.
    while (m_pid > 0) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            // Take what it wrote before it ended.
            for (pollfd p{m_master, POLLIN, 0}; ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);) {
                if (!ReadSome(std::chrono::milliseconds(0))) {
                    break;
                }
            }
            // An exit code is returned as it is. A death by signal is returned negated; SIGKILL
            // (9) gives -9.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            Kill();
            return std::nullopt;
        }
        // A false result here does not end the loop, because the child must still be reaped.
        ReadSome(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

void TerminalSession::Kill() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        // This waitpid blocks, retrying after EINTR, so no zombie is left behind. Resetting m_pid
        // makes later calls to Kill, Signal and Finish do nothing.
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
}
