// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the main program's messages that only the command line and the
// image file commands show.
inline constexpr int kMsgNotADrive = 4531;     // "%s does not name a disk drive. ..."
inline constexpr int kMsgDriveNotFound = 4532; // "The disk drive %s was not found on the system."
inline constexpr int kMsgUnknownOption = 4534; // "Unknown option %s."
