// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the messages only the main program's dialogs show.
inline constexpr int kMsgResetLogicalTags = 224; // "Reset logical drives tags to default values?"
inline constexpr int kMsgResetPhysicalTags = 226;
inline constexpr int kMsgEnterWholeNumber = 4575; // "Please enter a whole number between 0 and %s."
