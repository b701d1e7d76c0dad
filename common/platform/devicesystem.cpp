// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/devicesystem.h"

#include <utility>

namespace platform {

// A set decision replaces the backend's IsSystemDevice outright.
bool DeviceSystem::IsProtected(const std::string& path) {
    return m_decision ? m_decision(path) : IsSystemDevice(path);
}

void DeviceSystem::SetProtectionDecision(std::function<bool(const std::string&)> decision) {
    // Moving in an empty function brings back the backend's own answer.
    m_decision = std::move(decision);
}

} // namespace platform
