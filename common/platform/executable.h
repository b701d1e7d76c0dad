// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/file.h"

namespace platform {

// Adds the execute bits the user's umask allows to an open file, as `chmod +x`
// does. False with the errno value in `error`.
bool AddExecutePermission(File& file, int& error);

} // namespace platform
