// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/devicesystem.h"

#include <cstdio>

// "dravelon --list-drives": prints every drive the user may read as the drive
// lists show it (display text with the default templates), with its device path,
// size and kind, so that users know what to give after "/i" and "/o". Volumes are
// listed under the disk that holds them. Returns the process exit code: 0, or 1
// when the drives cannot be listed.
int ListDrives(std::FILE* out, std::FILE* err, platform::DeviceSystem& system);
