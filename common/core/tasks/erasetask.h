// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tasks/taskfrontend.h"
#include "core/tasks/taskoutcome.h"

#include <utility>

class CDiskDrive;

// How to erase.
struct EraseRequest {
    bool secure = false; // four passes instead of one pass of zeros
    // Ask, when the ConfirmWrite setting is on, before the drive is overwritten
    // (the window's erase dialog); the command line does not ask.
    bool confirmOverwrite = true;
};

// Erasing a disk drive's surface, start to end: the protection setting passed
// to the drive, the checks and question, and the erase (operation 6, or 7 for
// the secure erase).
class EraseTask {
public:
    explicit EraseTask(TaskFrontEnd frontEnd) : m_frontEnd(std::move(frontEnd)) {}

    // Runs the task once.
    TaskOutcome Run(const EraseRequest& request, const DriveSource& drive);

private:
    bool Prepare(const EraseRequest& request, CDiskDrive& drive);

    TaskFrontEnd m_frontEnd;
};
