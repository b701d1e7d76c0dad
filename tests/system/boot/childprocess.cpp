// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the tests' helper programs with posix_spawnp and gathers their output through pipes. A
// ChildProcess holds a pid and the parent's ends of two pipes: Start creates them, Read and Write
// use them, Wait reaps the child while draining its stdout, and Kill (also run by the destructor)
// ends and reaps it and closes both ends. RunTool runs a program to its end, with stdout and
// stderr merged into one pipe that is read to end of file before the wait. FindProgram searches
// PATH with two sbin directories added.
extern char** environ;

namespace {

// Marks the descriptor -1 after closing, so a second call does nothing, e.g. Kill after Read has
// already closed stdout.
void CloseFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// The pointers point into the strings' own buffers and end with the null that argv and envp need,
// so `strings` must outlive the result and must not change; {"a","b"} gives {a, b, nullptr}.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

// waitpid without blocking; the status once the child has ended.
std::optional<int> Reap(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // r is 0 while the child still runs and -1 on an error; both give nothing.
    if (r != pid) {
        return std::nullopt;
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A child ended by a signal gives the signal negated: SIGKILL (9) gives -9.
    return -WTERMSIG(status);
}

} // namespace

ChildProcess::~ChildProcess() {
    Kill();
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& stderrPath,
                         std::string& error) {
    int in[2];
    int out[2];
    // O_CLOEXEC keeps the parent's ends out of this and later children; the dup2 copies made in
    // the child lose the flag, so they survive the exec.
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = argv;
    auto cargs = CStrings(args);
    const int rc = posix_spawnp(&m_pid, cargs[0], &actions, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop the child's ends: while it still holds out[1], Read would never see end
    // of file after the child exits.
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        close(in[1]);
        close(out[0]);
        // With no pid, Wait returns nothing at once and Kill only closes descriptors.
        m_pid = -1;
        return false;
    }
    m_stdin = in[1];
    m_stdout = out[0];
    return true;
}

bool ChildProcess::Read(std::string& into, std::chrono::milliseconds wait) {
    if (m_stdout < 0) {
        return false;
    }
    pollfd p{m_stdout, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(wait.count()));
    if (ready <= 0) {
        return true; // nothing yet (or EINTR): try again later
    }
    char buffer[4096];
    ssize_t n;
    do {
        n = read(m_stdout, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    // 0 is end of file; either that or an error closes stdout, so every later call returns false
    // at once.
    if (n <= 0) {
        CloseFd(m_stdout);
        return false;
    }
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool ChildProcess::Write(std::string_view bytes) {
    // Loops over partial writes; once stdin is closed the loop stops and the leftover bytes make
    // the result false.
    while (!bytes.empty() && m_stdin >= 0) {
        const ssize_t n = write(m_stdin, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return bytes.empty();
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout, std::string& output) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_pid > 0) {
        // Reaps before checking the deadline, so a child that ended just at the timeout still
        // reports its status.
        if (auto status = Reap(m_pid)) {
            m_pid = -1;
            // Collect the rest of its output; give up on a pipe someone else
            // keeps open.
            for (int i = 0; i < 20; ++i) {
                // At most 20 reads of 100 ms, about 2 s, before the status is returned even if the
                // pipe stays open.
                if (!Read(output, std::chrono::milliseconds(100))) {
                    break;
                }
            }
            return status;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return std::nullopt;
        }
        // Read while waiting: a child blocked on a full pipe would never end.
        if (m_stdout >= 0) {
            Read(output, std::chrono::milliseconds(20));
        } else {
            // With no pipe, poll on no descriptors is a 20 ms sleep, so the loop does not spin.
            poll(nullptr, 0, 20);
        }
    }
    return std::nullopt;
}

void ChildProcess::Kill() {
    if (m_pid > 0) {
        // SIGKILL cannot be caught, so the blocking waitpid below returns and no zombie is left.
        kill(m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    CloseFd(m_stdin);
    CloseFd(m_stdout);
}

ToolResult RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    ToolResult result;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        result.output = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        env.emplace_back(*e);
    }
    // The extra entries come after every inherited one.
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    auto cenv = CStrings(env);
    std::vector<std::string> args = argv;
    auto cargs = CStrings(args);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Input comes from /dev/null, so a tool that asks for input sees end of file instead of
    // waiting.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    // Without closing this write end, read below would never see end of file.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        result.output = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return result;
    }
    char buffer[4096];
    // Reads to end of file before waitpid: a child blocked on a full pipe would never exit.
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    // The sbin directories come last, so an entry in PATH wins; tools kept there are found even
    // when PATH lacks them.
    dirs += ":/usr/sbin:/sbin";
    std::istringstream in(dirs);
    std::string dir;
    while (std::getline(in, dir, ':')) {
        // An empty PATH entry is skipped, not taken as the current directory.
        if (dir.empty()) {
            continue;
        }
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}
