// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the main program's messages that its main window and start-up show.
inline constexpr int kMsgFailedToOpenInstalled =
    179;                                            // "Failed to open '%s'. Please check your installation."
inline constexpr int kMsgAccessNotice = 191;        // the first-start notice about drive access
inline constexpr int kMsgNotAnImageFile = 4562;     // "%s is not an image file: ..."
inline constexpr int kMsgNoDisplay = 4563;          // no display to open the window on
inline constexpr int kMsgDisplayUnreachable = 4564; // the display named cannot be reached
inline constexpr int kMsgFolderNotImage = 4566;     // "%s is a folder, not an image file."
inline constexpr int kMsgNoDriveToChoose = 4567;
