// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/image/imagefile.h"
#include "core/tasks/taskfrontend.h"
#include "core/tasks/taskoutcome.h"

#include <optional>
#include <string>
#include <utility>

// What to convert into what.
struct ConvertRequest {
    std::string source;      // an IFU, IFC or EXE file
    std::string destination; // any kind, by its name
    // The wizard settings of a self-extracting destination.
    std::optional<std::string> settingsFile;
    // Ask before replacing an existing destination; the command line replaces
    // it without asking, the window's save dialog has asked already.
    bool askBeforeReplacing = true;
    // The program whose stub a self-extracting destination starts with; this
    // program when empty.
    std::string stubProgram;
};

// Converting an image file into another kind, start to end: reading the
// source, refusing a destination that is the source itself, the conversion
// (operation 3) and the removal of an unfinished destination.
class ConvertTask {
public:
    explicit ConvertTask(TaskFrontEnd frontEnd) : m_frontEnd(std::move(frontEnd)) {}

    // Runs the task once.
    TaskOutcome Run(const ConvertRequest& request);

    const CImageFile& Destination() const { return m_destination; }

private:
    bool Prepare(const ConvertRequest& request);

    TaskFrontEnd m_frontEnd;
    CImageFile m_source;
    CImageFile m_destination;
};
