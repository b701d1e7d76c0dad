// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/systemdrivecatalog.h"

#include "core/drive/diskdrive.h"
#include "core/errors/diskservicereason.h"
#include "core/frontend/uitext.h"
#include "core/settings/settings.h"
#include "platform/filesystem.h"

SystemDriveCatalog::SystemDriveCatalog(const CSettings& settings, platform::DeviceSystem& system)
    : m_settings(settings), m_system(system) {}

// A PhysicalNumber argument consults only the physical list. A path tries the physical list, then
// the logical list, and then, only if it is readable, a disc drive and finally a read-only loop
// device.
std::optional<CDiskDrive> SystemDriveCatalog::FindDrive(const DriveArgument& argument) {
    CErrorInfo error;
    const int physical = static_cast<int>(m_settings.PhysicalDrives);
    CDiskDrive drive(m_system);
    // Only the named drive is described, not every disk of the system: that
    // costs a file system probe per partition, for nothing.
    if (argument.kind == DriveArgument::Kind::PhysicalNumber) {
        // Negative numbers never match, and the cast makes the comparison with the unsigned
        // argument.number well defined.
        const auto numbered = [&](const std::string&, int number) {
            return number >= 0 && static_cast<std::uint32_t>(number) == argument.number;
        };
        // Only a return of exactly 1 counts as found, and the drive is then returned by value.
        if (FindPhysicalDrive(numbered, physical, drive, error, m_system) == 1) {
            return drive;
        }
        return std::nullopt;
    }
    // Both the path as typed and its resolved form are compared, so a link such as
    // /dev/disk/by-id/... matches a drive listed under its target's name.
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
    // An unreadable path stops the search here, before either the disc or the loop-device attempt.
    if (!m_system.MayRead(resolved)) {
        return std::nullopt;
    }
    // The lists leave CD/DVD drives out; their discs are copied all the same.
    CDiskDrive disc(m_system);
    if (disc.InitLogical(resolved) == -3) {
        return disc;
    }
    // The lists leave read-only loop devices out; named by their path they are
    // drives like any other.
    platform::BlockDeviceFacts facts;
    // All four facts must hold. A partition is opened as a logical drive and a whole device as a
    // physical one, and only a return code of 0 is accepted.
    if (m_system.Describe(resolved, facts) == 0 && facts.readOnly && facts.loopAttached &&
        facts.kernelName.starts_with("loop")) {
        CDiskDrive loop(m_system);
        const int rc = facts.isPartition ? loop.InitLogical(resolved) : loop.InitPhysical(resolved, -1);
        if (rc == 0) {
            return loop;
        }
    }
    return std::nullopt;
}

std::string SystemDriveCatalog::WhyNotFound(const DriveArgument& argument) {
    std::string path;
    // `path` stays empty when no disk has the number, and then the explanation is empty.
    if (argument.kind == DriveArgument::Kind::PhysicalNumber) {
        // Disks are numbered whether the user may open them or not.
        CDiskDrive unused(m_system);
        CErrorInfo error;
        FindPhysicalDrive(
            [&](const std::string& candidate, int number) {
                if (number >= 0 && static_cast<std::uint32_t>(number) == argument.number) {
                    path = candidate;
                }
                // Returning false means no drive is ever selected; the callback only records the
                // path whose number matches.
                return false;
            },
            1, unused, error, m_system);
    } else {
        path = platform::ResolvedPath(argument.path);
    }
    if (path.empty()) {
        return {};
    }
    int refusal = 0;
    // A device that can be reached in any way is not a permission problem, so it gets no
    // explanation. Reach also fills `refusal`, which is used below.
    if (m_system.Reach(path, &refusal) != platform::DeviceReach::None) {
        return {};
    }
    platform::BlockDeviceFacts facts;
    // There is no explanation either when the device cannot be described, or when it turns out to
    // be readable after all.
    if (m_system.Describe(path, facts) != 0 || m_system.MayRead(path)) {
        return {};
    }
    std::string text = UiText(Msg::PermissionDenied, argument.text);
    // The disk service's reason is added on its own line only when `refusal` maps to a message.
    if (const Msg reason = DiskServiceReason(refusal); reason != Msg::None) {
        text += "\n" + UiText(reason);
    }
    return text;
}
