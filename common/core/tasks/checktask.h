// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/image/imagefile.h"
#include "core/tasks/taskfrontend.h"
#include "core/tasks/taskoutcome.h"

#include <optional>
#include <string>
#include <utility>

// Checking an image file's data against its stored CRC-32, start to end:
// reading its facts and the check itself (operation 5), which tells the user
// its verdict. A check that ran to its end is Completed whatever it found.
class CheckTask {
public:
    explicit CheckTask(TaskFrontEnd frontEnd) : m_frontEnd(std::move(frontEnd)) {}

    // Runs the task once on the IFU, IFC or EXE file at `path`.
    TaskOutcome Run(const std::string& path);

    // Whether the data matched its checksum; nothing unless the check completed.
    std::optional<bool> Intact() const { return m_intact; }

private:
    TaskFrontEnd m_frontEnd;
    CImageFile m_image;
    std::optional<bool> m_intact;
};
