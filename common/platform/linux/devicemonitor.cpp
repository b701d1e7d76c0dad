// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/devicemonitor.h"

#include <cerrno>
#include <libudev.h>
#include <poll.h>
#include <sys/stat.h>

namespace platform {

DeviceMonitor::DeviceMonitor() = default;

DeviceMonitor::~DeviceMonitor() {
    if (m_monitor) {
        udev_monitor_unref(m_monitor);
    }
    if (m_udev) {
        udev_unref(m_udev);
    }
}

int DeviceMonitor::Start() {
    // A second Start on a running monitor does nothing and returns 0.
    if (m_monitor) {
        return 0;
    }
    m_udev = udev_new();
    if (!m_udev) {
        return errno ? errno : ENOMEM;
    }
    // Without udevd nobody re-broadcasts the kernel's events as udev events.
    struct stat st {};
    // A missing udevd control socket is taken to mean udevd is not running, so the monitor listens
    // to the kernel's raw events instead.
    m_kernelEvents = ::stat("/run/udev/control", &st) != 0;
    m_monitor = udev_monitor_new_from_netlink(m_udev, m_kernelEvents ? "kernel" : "udev");
    if (!m_monitor) {
        return errno ? errno : EPROTONOSUPPORT;
    }
    int rc = udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "block", nullptr);
    if (rc >= 0) {
        rc = udev_monitor_enable_receiving(m_monitor);
    }
    // Both libudev calls return a negative errno on failure. Dropping the monitor makes Descriptor
    // return -1 and Next return false, as before Start.
    if (rc < 0) {
        udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
        return -rc;
    }
    return 0;
}

int DeviceMonitor::Descriptor() const {
    return m_monitor ? udev_monitor_get_fd(m_monitor) : -1;
}

bool DeviceMonitor::Next(DeviceEvent& event, int timeoutMs) {
    if (!m_monitor) {
        return false;
    }
    pollfd waiting{udev_monitor_get_fd(m_monitor), POLLIN, 0};
    int ready;
    do {
        // A signal restarts poll with the full timeout again. A negative timeoutMs makes poll wait
        // without limit.
        ready = ::poll(&waiting, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return false;
    }
    udev_device* device = udev_monitor_receive_device(m_monitor);
    // Receiving can still give null after poll reported data; that counts as no event.
    if (!device) {
        return false;
    }
    // libudev gives null for an absent property. It becomes an empty string, which is how
    // devicePath ends up empty when no node is named.
    auto text = [](const char* value) { return value ? std::string(value) : std::string(); };
    event.action = text(udev_device_get_action(device));
    event.kernelName = text(udev_device_get_sysname(device));
    event.devicePath = text(udev_device_get_devnode(device));
    event.devType = text(udev_device_get_devtype(device));
    // The strings are already copied, so releasing the device here leaves the event intact.
    udev_device_unref(device);
    return true;
}

} // namespace platform
