// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/useraccess.h"

#include <grp.h>
#include <unistd.h>

#include <vector>

namespace platform {

// Passes for root, or when the effective group or any supplementary group is the group named
// "disk".
bool MayOpenDiskDevices() {
    if (::geteuid() == 0) {
        return true;
    }
    // Without such a group, only root passes.
    const group* disk = ::getgrnam("disk");
    if (disk == nullptr) {
        return false;
    }
    const gid_t diskGroup = disk->gr_gid;
    if (::getegid() == diskGroup) {
        return true;
    }
    // The first call only counts the groups; if the second fails it returns -1 and the loop does
    // not run.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<std::size_t>(i)] == diskGroup) {
            return true;
        }
    }
    return false;
}

} // namespace platform
