// SPDX-License-Identifier: GPL-3.0-or-later
#include "stickfixture.h"

#include "bootfilefixtures.h"
#include "support/diskimage.h"

#include <filesystem>
#include <gtest/gtest.h>

platform::TestDeviceSystem::Device& StickFixture::AddStick(const std::string& name, std::uint64_t sectors,
                                                           std::uint64_t patternSectors,
                                                           std::uint64_t claimedBytes) {
    // The file is named after the device inside the temporary folder.
    const std::string path = File(name);
    DiskImage image(patternSectors);
    // Only the first patternSectors sectors get the pattern. resize_file then extends the file to
    // the full size, and the bytes beyond the pattern read as zeros. With the default of 0 the
    // whole stick is zeros.
    image.Pattern(0, patternSectors);
    image.Save(path);
    std::filesystem::resize_file(path, sectors * 512);
    // A claimedBytes of 0 makes the device report exactly the file's size.
    auto& disk = m_system.AddDisk(name, path, claimedBytes != 0 ? claimedBytes : sectors * 512);
    disk.facts.bus = "USB";
    disk.facts.removable = true;
    disk.facts.vendor = "RIG";
    disk.facts.model = "Stick";
    return disk;
}

CDiskDrive StickFixture::Physical(const std::string& name, int number) {
    CDiskDrive drive(m_system);
    // A nonzero return fails the test, but the drive is still refreshed and handed back.
    EXPECT_EQ(drive.InitPhysical("/dev/" + name, number), 0) << drive.Error().Text;
    drive.Refresh(); // as the main window's list shows it; a drive without medium may fail
    return drive;
}

std::string StickFixture::BootFolder(const std::string& folder, const std::vector<std::string>& names,
                                     const std::vector<std::size_t>& sizes) {
    // create_directories also makes missing parents and accepts a folder that already exists.
    const std::string path = m_dir.File(folder);
    std::filesystem::create_directories(path);
    WriteBootFiles(path, names, sizes);
    return path;
}
