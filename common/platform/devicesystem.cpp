// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/devicesystem.h"

#include "platform/linuxdevicesystem.h"

#include <atomic>

namespace platform {

bool DeviceSystem::IsProtected(const std::string& path) {
    return m_decision ? m_decision(path) : IsSystemDevice(path);
}

void DeviceSystem::SetProtectionDecision(std::function<bool(const std::string&)> decision) {
    m_decision = std::move(decision);
}

namespace {
std::atomic<DeviceSystem*> g_installed{nullptr};
} // namespace

DeviceSystem& DefaultDeviceSystem() {
    if (DeviceSystem* installed = g_installed.load()) {
        return *installed;
    }
    static LinuxDeviceSystem system;
    return system;
}

DeviceSystem* InstallDeviceSystem(DeviceSystem* system) {
    return g_installed.exchange(system);
}

} // namespace platform
