// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/handeddescriptor.h"

#include "platform/blockdevice.h"
#include "platform/serviceerror.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

int CheckHandedDescriptor(int fd, dev_t number, unsigned access) {
    struct stat st {};
    // A failing fstat is reported the same as a node that is not a block device, or one with
    // another device number.
    if (::fstat(fd, &st) != 0 || !S_ISBLK(st.st_mode) || st.st_rdev != number) {
        return kServiceWrongDevice;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) {
        return kServiceWrongDevice;
    }
    // O_RDWR counts as both reading and writing. An `access` of 0 accepts any mode, while asking
    // for kDeviceRead on an O_WRONLY descriptor fails.
    const int mode = flags & O_ACCMODE;
    const bool reads = mode == O_RDONLY || mode == O_RDWR;
    const bool writes = mode == O_WRONLY || mode == O_RDWR;
    if (((access & kDeviceRead) && !reads) || ((access & kDeviceWrite) && !writes)) {
        return kServiceWrongDevice;
    }
    return 0;
}

} // namespace platform
