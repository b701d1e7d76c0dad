// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// A pipe that collects what the code under test writes to its write end.
class Capture {
public:
    Capture() {
        EXPECT_EQ(::pipe2(m_fds, O_CLOEXEC), 0);
        ::fcntl(m_fds[0], F_SETFL, O_NONBLOCK);
    }
    ~Capture() {
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
    int Fd() const { return m_fds[1]; }
    // Everything written since the last call.
    std::string Take() {
        std::string text;
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(m_fds[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    int m_fds[2] = {-1, -1};
};

// How often `part` occurs in `text`.
inline std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}
