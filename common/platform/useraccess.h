// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Whether this process may open the disk devices directly: it runs as root, or
// in the group that owns them ("disk"). Users without may still open the
// devices that a desktop rule (an access list) gives them.
bool MayOpenDiskDevices();

} // namespace platform
