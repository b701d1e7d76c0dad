// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the main program's messages that only the FAT builder reports.
inline constexpr int kMsgNoRoomForFile = 4699;     // "There is not enough room on %s for %s."
inline constexpr int kMsgRootDirectoryFull = 4700; // "The root directory on %s has no free entry for %s."
inline constexpr int kMsgFileTooLarge = 4701;      // "%s is too large for a FAT file system."
inline constexpr int kMsgNoFatLayout = 4702;       // "A %s file system does not fit a partition of %s."
inline constexpr int kMsgNotFormatted = 4703;      // "The partition on %s has not been formatted."
inline constexpr int kMsgNotFatType = 4704;        // "The partition type 0x%02X on %s is no FAT file system."
inline constexpr int kMsgPartitionBeyondDisk = 4705; // "The partition reaches past the end of %s."
