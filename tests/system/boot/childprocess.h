// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// A program started by a test: its stdin and stdout on pipes, its stderr in a
// file. The destructor kills it (by its own pid) and reaps it if it still
// runs, so a failing test leaves nothing behind.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (looked up in PATH). False with `error` set on failure.
    bool Start(const std::vector<std::string>& argv, const std::string& stderrPath, std::string& error);

    // Appends what the child wrote to stdout, waiting up to `wait` for the first
    // bytes (nothing may come). False once its stdout is closed and drained.
    bool Read(std::string& into, std::chrono::milliseconds wait);

    // Writes to the child's stdin; false when it cannot take it.
    bool Write(std::string_view bytes);

    // Waits up to `timeout` for the child to end, reading its stdout meanwhile
    // into `output`. Its exit status, or nothing when it is still running (or
    // was ended by a signal: -signal).
    std::optional<int> Wait(std::chrono::milliseconds timeout, std::string& output);

    void Kill();

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
};

struct ToolResult {
    int status = -1;    // exit status; -1 when it could not run or ended by a signal
    std::string output; // stdout and stderr together
};

// Runs a program to its end with `extraEnv` ("NAME=value") added to the
// environment.
ToolResult RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

// The full path of a program found in PATH, /usr/sbin or /sbin; empty when
// there is none.
std::string FindProgram(const std::string& name);
