// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// What a refusal of the desktop's disk service means for the caller: a
// ServiceError, or the errno value of a failure the service met itself.
// `name` is the D-Bus error name, `message` its text; `mayAsk` tells whether
// the request allowed the user to be asked for a password.
int ServiceErrorFromReply(const std::string& name, const std::string& message, bool mayAsk);

// The errno value whose description ends the service's message ("Error opening
// /dev/sdb: Device or resource busy" gives EBUSY); EIO when none does.
int ErrnoFromServiceMessage(const std::string& message);

} // namespace platform
