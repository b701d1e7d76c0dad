// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A program run on a pseudo-terminal of its own, as a user runs it in a
// terminal window: it is the foreground process group of that terminal, so the
// interrupt character typed there (Ctrl-C) reaches it as SIGINT from the
// kernel's line discipline. The destructor ends a program still running (by
// its own pid) and reaps it.
class TerminalSession {
public:
    TerminalSession() = default;
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Starts `argv` with `environment` ("NAME=value") added; false with
    // `error` set when it cannot.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               std::string& error);

    // Reads the terminal until `text` has appeared after the first `from`
    // characters of the output; false when the program ended or `limit` passed
    // first.
    bool WaitFor(const std::string& text, std::chrono::milliseconds limit, std::size_t from = 0);

    // Types Ctrl-C.
    bool Interrupt();
    // Sends `signal` to the program itself, as `kill` would.
    bool Signal(int signal);

    // Reads to the end and reaps the program: its exit code, -signal when a
    // signal ended it, nothing when it still ran after `limit` (it is then
    // killed).
    std::optional<int> Finish(std::chrono::milliseconds limit);

    // Everything the program wrote to the terminal.
    const std::string& Output() const { return m_output; }

private:
    // Reads what is there, waiting up to `wait` for it; false at the end.
    bool ReadSome(std::chrono::milliseconds wait);
    void Kill();

    pid_t m_pid = -1;
    int m_master = -1;
    std::string m_output;
};
