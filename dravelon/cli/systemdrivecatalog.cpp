// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/systemdrivecatalog.h"

#include "core/drive/diskdrive.h"
#include "core/settings/settings.h"
#include "platform/filesystem.h"

SystemDriveCatalog::SystemDriveCatalog(const CSettings& settings, platform::DeviceSystem& system)
    : m_settings(settings), m_system(system) {}

bool SystemDriveCatalog::FindDrive(const DriveArgument& argument, CDiskDrive& drive) {
    CErrorInfo error;
    DriveList physical;
    // A drive that cannot be described ends the enumeration; the drives found
    // before it still count.
    EnumeratePhysicalDrives(physical, static_cast<int>(m_settings.PhysicalDrives), error, m_system);
    if (argument.kind == DriveArgument::Kind::PhysicalNumber) {
        for (const CDiskDrive& candidate : physical) {
            if (candidate.PhysicalNumber() >= 0 &&
                static_cast<std::uint32_t>(candidate.PhysicalNumber()) == argument.number) {
                drive = candidate;
                return true;
            }
        }
        return false;
    }
    const std::string resolved = platform::ResolvedPath(argument.path);
    const auto named = [&](const CDiskDrive& candidate) {
        return candidate.Name() == argument.path || candidate.Name() == resolved;
    };
    for (const CDiskDrive& candidate : physical) {
        if (named(candidate)) {
            drive = candidate;
            return true;
        }
    }
    DriveList logical;
    EnumerateLogicalDrives(logical, static_cast<int>(m_settings.LogicalDrives), error, m_system);
    for (const CDiskDrive& candidate : logical) {
        if (named(candidate)) {
            drive = candidate;
            return true;
        }
    }
    // The lists leave CD/DVD drives out; their discs are copied all the same.
    CDiskDrive disc(m_system);
    if (m_system.MayRead(resolved) && disc.InitLogical(resolved) == -3) {
        drive = disc;
        return true;
    }
    return false;
}
