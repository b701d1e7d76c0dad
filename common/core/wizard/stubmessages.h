// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the stub's own messages in its string table (the shared messages
// are addressed by their Msg names).
inline constexpr int kMsgStubAlone = 4600;      // "%s is the Skerrow wizard alone: ..."
inline constexpr int kMsgStubNotAnImage = 4601; // "%s is not a self-extracting image file."
inline constexpr int kMsgOsRefused = 4602;      // "The application is not designed to run on ..."
inline constexpr int kMsgNoWindowYet = 4603;    // "%s holds an image of %s; the wizard has no window yet."
