// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the main program's messages that its dialogs show.
inline constexpr int kMsgCancelOperation = 4560; // "Do you want to cancel the operation?..."
