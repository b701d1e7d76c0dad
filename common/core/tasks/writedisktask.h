// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/differingsectors.h"
#include "core/image/imagefile.h"
#include "core/tasks/taskfrontend.h"
#include "core/tasks/taskoutcome.h"

#include <optional>
#include <string>
#include <utility>

class CDiskDrive;

// What to write to a drive, and how the front end wants it done.
struct WriteDiskRequest {
    std::string path; // the image file to write
    // Ask, when the ConfirmWrite setting is on, before the drive is overwritten
    // (the window); the command line does not ask.
    bool confirmOverwrite = true;
    // The kind of image the file holds, where its name does not tell (the
    // stub's own executable, whatever it is called); by extension otherwise.
    std::optional<ImageKind> kind;
    // Read the disk back after writing and compare it with what was written;
    // nothing: as the VerifyWriteDisk setting says.
    std::optional<bool> verify;
};

// Writing an image file onto a disk drive, start to end: reading the image's
// facts, the checks and questions (size, drive type, sector count, overwrite),
// and the write itself (operation 2). The protection of the running system's
// disk is passed on to the drive from the settings.
class WriteDiskTask {
public:
    explicit WriteDiskTask(TaskFrontEnd frontEnd) : m_frontEnd(std::move(frontEnd)) {}

    // Runs the task once; the drive is asked for once the image has been read.
    TaskOutcome Run(const WriteDiskRequest& request, const DriveSource& drive);

    // The image file with its facts, once they have been read.
    const CImageFile& Image() const { return m_image; }
    // After a write whose read-back differed: the sectors that do not hold
    // what was written (already shown in the failure's message; a window may
    // list them).
    const DifferingSectors& Differing() const { return m_differing; }

private:
    bool ReadImage(const WriteDiskRequest& request);
    bool Prepare(const WriteDiskRequest& request, CDiskDrive& drive);

    TaskFrontEnd m_frontEnd;
    CImageFile m_image;
    DifferingSectors m_differing;
};
