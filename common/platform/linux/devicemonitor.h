// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

struct udev;
struct udev_monitor;

namespace platform {

// One arrival, removal or change of a block device.
struct DeviceEvent {
    std::string action;     // "add", "remove", "change"
    std::string kernelName; // "sdb", "sdb1"
    std::string devicePath; // "/dev/sdb1"; empty when the event does not name it
    std::string devType;    // "disk" or "partition"
};

// Watches block devices come and go. It listens to udev's events when udevd runs
// (they arrive after udev has set the device up) and to the kernel's own events
// otherwise.
class DeviceMonitor {
public:
    DeviceMonitor();
    ~DeviceMonitor();
    DeviceMonitor(const DeviceMonitor&) = delete;
    DeviceMonitor& operator=(const DeviceMonitor&) = delete;

    // Starts listening; 0 or an errno value.
    int Start();
    // A descriptor that becomes readable when an event waits, for event loops.
    int Descriptor() const;
    bool UsesKernelEvents() const { return m_kernelEvents; }
    // The next event, waiting at most `timeoutMs` milliseconds (0: not at all);
    // false when none arrived in time.
    bool Next(DeviceEvent& event, int timeoutMs);

private:
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    bool m_kernelEvents = false;
};

} // namespace platform
