// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/updatecheckthread.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// O_CLOEXEC keeps both pipe ends out of programs started later. When pipe2 fails, both ends are
// set to -1, which is what Ready() reports.
UpdateCheckThread::UpdateCheckThread() {
    if (pipe2(m_pipe, O_CLOEXEC) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
    }
}

UpdateCheckThread::~UpdateCheckThread() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
    for (int fd : m_pipe) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void UpdateCheckThread::Start(UpdateSource& source, const CSelfExeSettings& settings) {
    if (m_worker.joinable()) {
        m_worker.join();
    }
    // The worker stores its outcome before it writes the single byte that wakes the main loop. A
    // write cut short by a signal (EINTR) is tried again.
    m_worker = std::thread([this, &source, &settings] {
        m_outcome = RunUpdateCheck(source, settings);
        const char done = 1;
        while (write(m_pipe[1], &done, 1) < 0 && errno == EINTR) {
        }
    });
}

// Reading the byte, again retried on EINTR, consumes the wake-up. The join then ends almost at
// once, and the outcome is moved out only after it.
UpdateOutcome UpdateCheckThread::Finish() {
    char done = 0;
    while (read(m_pipe[0], &done, 1) < 0 && errno == EINTR) {
    }
    if (m_worker.joinable()) {
        m_worker.join();
    }
    return std::move(m_outcome);
}
