// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/diskdrive.h"
#include "core/tasks/operationrun.h"

#include <functional>
#include <optional>

class CSettings;
class UserInterface;

// What a task needs of the front end that starts it: where it tells and asks
// (refusals, questions, the bad-sector list), the user's settings, and how the
// front end runs an operation. Both referenced objects outlive the task.
struct TaskFrontEnd {
    UserInterface& ui;
    const CSettings& settings;
    OperationRun run;
};

// The drive a task works on, asked for when the task comes to it: after the
// steps that come first on the command line (loading a settings file, reading
// the image to write). The window hands the entry of its list; the command line
// looks its argument up. Nothing means there is no such drive; the source has
// told the user why. The task works on the copy it gets.
using DriveSource = std::function<std::optional<CDiskDrive>()>;

// A source that always gives `drive`.
inline DriveSource GivenDrive(const CDiskDrive& drive) {
    return [drive] { return std::optional<CDiskDrive>(drive); };
}
