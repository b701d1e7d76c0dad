// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/devicesystem.h"

#include <cstdio>

// "dravelon --list-drives": prints every drive the user may read, one row each,
// with what people tell disks apart by: device path, size, the number
// "PhysicalDriveN" for a disk, its bus and model; for a volume its file system,
// label and mount points. Volumes are listed under the disk that holds them;
// the disk of the running system and its volumes are marked protected. Returns
// the process exit code: 0, or 1 when the drives cannot be listed.
int ListDrives(std::FILE* out, std::FILE* err, platform::DeviceSystem& system);
