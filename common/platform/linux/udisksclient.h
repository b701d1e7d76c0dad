// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/uniquefd.h"

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>

namespace platform {

// A client of the desktop's disk service, UDisks2, on the system D-Bus. It
// opens, unmounts and re-reads block devices that the process may not touch
// itself, once polkit has authorised the user (polkit's agent of the desktop,
// or a text agent on the terminal, asks for the password). A device is found by
// its device number, never by its name.
//
// Every request waits for its answer on a main context of its own (so that it
// neither needs nor disturbs a toolkit's event loop), at most for its time
// limit. CancelWaits from another thread, or a pending interrupt (Ctrl-C), ends
// a wait early; the answer that arrives afterwards is dropped, and a descriptor
// in it is closed. Requests may come from several threads at once. The bus is
// the one DBUS_SYSTEM_BUS_ADDRESS names, else the system's.
//
// Every call returns 0, a ServiceError (platform/serviceerror.h), or the errno
// value of a failure the service met itself.
class UDisksClient {
public:
    // How long a request waits: one that lets polkit ask the user allows for
    // the time it takes to type a password.
    static constexpr std::chrono::seconds kQuietLimit{15};
    static constexpr std::chrono::seconds kAskingLimit{120};

    UDisksClient();
    ~UDisksClient();
    UDisksClient(const UDisksClient&) = delete;
    UDisksClient& operator=(const UDisksClient&) = delete;

    // Opens the block device `number` for `access` (DeviceAccess bits: read,
    // write, and whether polkit may ask the user), with `flags` (O_DIRECT,
    // O_EXCL) added to the open. The descriptor is checked to be that device
    // open for that access before it is handed back in `fd`.
    int OpenDevice(dev_t number, unsigned access, int flags, UniqueFd& fd);
    // Unmounts the file system on the device `number`; polkit may ask.
    int Unmount(dev_t number);
    // Has the service and the kernel read the device `number` again, its
    // partition table included; polkit may ask.
    int Rescan(dev_t number);
    // Ends every request that is waiting now with kServiceCancelled.
    void CancelWaits();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform
