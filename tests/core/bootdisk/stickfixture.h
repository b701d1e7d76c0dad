// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/diskdrive.h"
#include "platform/testing/testdevicesystem.h"
#include "support/tempdir.h"

#include <cstdint>
#include <string>
#include <vector>

// Played USB sticks for the boot disk tests: each a disk file whose sectors
// hold a pattern (up to `patternSectors`; a sparse file of zeros after that),
// known to the test device layer as a whole disk on a USB bus.
class StickFixture {
public:
    // Adds /dev/<name> of `sectors` sectors; the device may claim more bytes
    // than its file holds (`claimedBytes`), for sizes no test should write.
    platform::TestDeviceSystem::Device& AddStick(const std::string& name, std::uint64_t sectors,
                                                 std::uint64_t patternSectors = 0,
                                                 std::uint64_t claimedBytes = 0);
    // The drive as the main window's list of physical drives holds it: described and refreshed.
    CDiskDrive Physical(const std::string& name, int number = 0);
    std::string File(const std::string& name) const { return m_dir.File(name + ".img"); }
    std::vector<std::uint8_t> Bytes(const std::string& name) const { return ReadWholeFile(File(name)); }
    // A folder with files of these names and sizes; numbered contents.
    std::string BootFolder(const std::string& folder, const std::vector<std::string>& names,
                           const std::vector<std::size_t>& sizes);

    TempDir m_dir;
    platform::TestDeviceSystem m_system;
};
