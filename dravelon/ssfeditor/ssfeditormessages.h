// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the messages of the wizard settings editor and its preview.
inline constexpr int kMsgNoTemporaryPath = 4900; // "Failed to get name for temporary path on system."
inline constexpr int kMsgPreviewFailed = 4901;   // "Failed to start preview of Skerrow wizard."
