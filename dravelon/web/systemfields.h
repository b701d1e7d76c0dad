// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/web/webforms.h"

// The facts of the running system the feedback form sends: the kernel's name,
// its major.minor version and its patch level, the user's locale and the
// distribution's name.
webforms::SystemFields RunningSystemFields();
