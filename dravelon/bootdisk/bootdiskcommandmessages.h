// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the main program's messages that only "--boot-disk" shows.
inline constexpr int kMsgOptionNeedsValue = 4706;   // "%s needs a value."
inline constexpr int kMsgInvalidOptionValue = 4707; // "%s is not a valid value for %s."
inline constexpr int kMsgNotWholeDisk = 4708; // "%s is a partition. Boot disks are made on whole drives ..."
inline constexpr int kMsgNotUsbDrive = 4709;  // "%s is not on a USB bus. ..."
inline constexpr int kMsgAnsweredYes = 4710;  // "Answered Yes (--yes)."
