// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/wizard/updatecheck.h"

#include <optional>
#include <thread>

// Runs one update check at a time on a worker thread. The worker touches no
// window: when it is done it makes Descriptor() readable, and the window's
// main loop, watching it, collects the outcome with Finish().
class UpdateCheckThread {
public:
    UpdateCheckThread();
    ~UpdateCheckThread();
    UpdateCheckThread(const UpdateCheckThread&) = delete;
    UpdateCheckThread& operator=(const UpdateCheckThread&) = delete;

    // False when the pipe could not be made (then no check can run).
    bool Ready() const { return m_pipe[0] >= 0; }
    int Descriptor() const { return m_pipe[0]; }

    // Starts a check; the source and the settings must outlive it.
    void Start(UpdateSource& source, const CSelfExeSettings& settings);
    // After Descriptor() became readable: waits for the worker's end and gives
    // its outcome.
    UpdateOutcome Finish();

private:
    int m_pipe[2] = {-1, -1};
    std::thread m_worker;
    UpdateOutcome m_outcome; // written by the worker, read after joining it
};
