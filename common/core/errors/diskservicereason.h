// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/messageid.h"

// Why the desktop's disk service did not do what the program asked of it, as
// the message shown under the failure it explains: the message of a
// ServiceError (platform/serviceerror.h), Msg::None for any other error.
Msg DiskServiceReason(int error);
