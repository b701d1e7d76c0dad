// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/diskdrive.h"
#include "core/tasks/readdisktask.h"

#include <string>

namespace platform {
class DeviceSystem;
}

// Where to save a disc.
struct IsoRequest {
    std::string path; // the file to create, an ".iso" file as a rule
    // Ask before replacing an existing file (the window's save dialog does).
    bool askBeforeReplacing = true;
};

// Saving a CD/DVD whole into an ISO file: finding the system's CD/DVD drives,
// then reading the chosen one as a read of the whole disc (as many 2048-byte
// sectors as its volume descriptor states) into a raw image file.
class IsoTask {
public:
    explicit IsoTask(TaskFrontEnd frontEnd) : m_frontEnd(frontEnd), m_read(std::move(frontEnd)) {}

    // The CD/DVD drives the user may read, in the order of their kernel names,
    // each refreshed (a drive without a disc is listed all the same; reading it
    // then says why it cannot). False, after telling the user, when the system's
    // devices cannot be listed or there is no CD/DVD drive.
    bool FindDrives(platform::DeviceSystem& system, DriveList& drives);

    // Runs the task once, on a copy of `drive`.
    TaskOutcome Run(const IsoRequest& request, const CDiskDrive& drive);

    const CImageFile& Image() const { return m_read.Image(); }
    const BadSectorList& BadSectors() const { return m_read.BadSectors(); }

private:
    TaskFrontEnd m_frontEnd;
    ReadDiskTask m_read;
};
