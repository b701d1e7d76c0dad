// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/systemdrivecatalog.h"

#include "core/drive/diskdrive.h"
#include "core/errors/diskservicereason.h"
#include "core/frontend/uitext.h"
#include "core/settings/settings.h"
#include "platform/filesystem.h"

SystemDriveCatalog::SystemDriveCatalog(const CSettings& settings, platform::DeviceSystem& system)
    : m_settings(settings), m_system(system) {}

std::optional<CDiskDrive> SystemDriveCatalog::FindDrive(const DriveArgument& argument) {
    CErrorInfo error;
    const int physical = static_cast<int>(m_settings.PhysicalDrives);
    CDiskDrive drive(m_system);
    // Only the named drive is described, not every disk of the system: that
    // costs a file system probe per partition, for nothing.
    if (argument.kind == DriveArgument::Kind::PhysicalNumber) {
        const auto numbered = [&](const std::string&, int number) {
            return number >= 0 && static_cast<std::uint32_t>(number) == argument.number;
        };
        if (FindPhysicalDrive(numbered, physical, drive, error, m_system) == 1) {
            return drive;
        }
        return std::nullopt;
    }
    const std::string resolved = platform::ResolvedPath(argument.path);
    const auto named = [&](const std::string& name) { return name == argument.path || name == resolved; };
    if (FindPhysicalDrive([&](const std::string& path, int) { return named(path); }, physical, drive, error,
                          m_system) == 1) {
        return drive;
    }
    DriveList logical;
    EnumerateLogicalDrives(logical, static_cast<int>(m_settings.LogicalDrives), error, m_system);
    for (const CDiskDrive& candidate : logical) {
        if (named(candidate.Name())) {
            return candidate;
        }
    }
    // The lists leave CD/DVD drives out; their discs are copied all the same.
    CDiskDrive disc(m_system);
    if (m_system.MayRead(resolved) && disc.InitLogical(resolved) == -3) {
        return disc;
    }
    return std::nullopt;
}

std::string SystemDriveCatalog::WhyNotFound(const DriveArgument& argument) {
    if (argument.kind == DriveArgument::Kind::PhysicalNumber) {
        return {};
    }
    int refusal = 0;
    if (m_system.Reach(platform::ResolvedPath(argument.path), &refusal) != platform::DeviceReach::None) {
        return {};
    }
    const Msg reason = DiskServiceReason(refusal);
    return reason == Msg::None ? std::string() : UiText(reason);
}
