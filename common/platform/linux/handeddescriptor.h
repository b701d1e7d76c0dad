// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

namespace platform {

// Checks a descriptor that the disk service handed over before anything uses
// it: it must be the block device `number` (not a character device of that
// number, not a file), open for the access asked for (DeviceAccess bits). 0, or
// kServiceWrongDevice.
int CheckHandedDescriptor(int fd, dev_t number, unsigned access);

} // namespace platform
