// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/badsectorlist.h"
#include "core/image/imagefile.h"
#include "core/tasks/taskfrontend.h"
#include "core/tasks/taskoutcome.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

class CDiskDrive;

// What to read a drive into, and how the front end wants it done.
struct ReadDiskRequest {
    std::string path;        // the image file to create; its kind follows from its name
    std::string description; // stored in the image
    // Ask before replacing an existing file (the window); the command line
    // replaces it without asking.
    bool askBeforeReplacing = true;
    // A CD/DVD copied as a whole (the ISO copy): all sectors are read, and a
    // disc whose descriptor tells no size gives an empty file instead of a
    // refusal. A CD/DVD drive is always copied so.
    bool wholeDisc = false;
    // The wizard settings of a self-extracting image, loaded before anything
    // else (the command line's "/s").
    std::optional<std::string> settingsFile;
    // The window's way: asked for the settings file of a self-extracting image
    // once every check has passed; when it gives none, nothing is read.
    std::function<std::optional<std::string>()> chooseSettingsFile;
};

// Reading a disk drive into a new image file, start to end: the checks and
// questions (file name, sectors, free space), the read itself (operation 1),
// the removal of an unfinished file, and the bad-sector list of a completed
// read, which is shown through the user interface.
class ReadDiskTask {
public:
    explicit ReadDiskTask(TaskFrontEnd frontEnd) : m_frontEnd(std::move(frontEnd)) {}

    // Runs the task once.
    TaskOutcome Run(const ReadDiskRequest& request, const DriveSource& drive);

    // The image file as the read left it (named, its facts and bad-sector list).
    const CImageFile& Image() const { return m_image; }
    // The sectors a completed read could not read; empty otherwise.
    const BadSectorList& BadSectors() const { return m_badSectors; }

private:
    bool Prepare(const ReadDiskRequest& request, CDiskDrive& drive);

    TaskFrontEnd m_frontEnd;
    CImageFile m_image;
    BadSectorList m_badSectors;
};
