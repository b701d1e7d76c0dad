// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/diskdrive.h"
#include "platform/testing/testdevicesystem.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

// A played USB stick /dev/sdb of 20000 sectors: two primary partitions (sdb1 at
// 63, FAT32 LBA, 1000 sectors; sdb2, Linux, 2000 sectors) and an extended
// partition holding one logical partition (sdb5, NTFS, 3000 sectors 63 sectors
// into it; the kernel shows the extended partition as sdb3 of two sectors).
// Every sector outside the tables holds a pattern.
class DriveFixture : public ::testing::Test {
protected:
    static constexpr std::uint64_t kSectors = 20000;

    DriveFixture() : m_image(kSectors) {
        m_image.Pattern(0, kSectors);
        for (std::uint64_t table : {0ull, 3063ull}) {
            std::fill(m_image.Sector(table), m_image.Sector(table) + 512, 0);
        }
        m_image.Entry(0, 0, 0x80, 0x0C, 63, 1000)
            .Entry(0, 1, 0x00, 0x83, 1063, 2000)
            .Entry(0, 2, 0x00, 0x05, 3063, 3063);
        m_image.Entry(3063, 0, 0x00, 0x07, 63, 3000);
        m_path = m_dir.File("disk.img");
        m_image.Save(m_path);
        auto& disk = m_system.AddDisk("sdb", m_path);
        disk.facts.removable = true;
        disk.facts.bus = "USB";
        disk.facts.vendor = "  RIG ";
        disk.facts.model = "Stick  ";
        disk.facts.revision = "1.0";
        disk.facts.serial = "RIGUSB0";
        m_system.AddPartition("sdb", "sdb1", 63, 1000);
        m_system.AddPartition("sdb", "sdb2", 1063, 2000);
        m_system.AddPartition("sdb", "sdb3", 3063, 2); // how the kernel shows the extended partition
        m_system.AddPartition("sdb", "sdb5", 3126, 3000);
    }

    CDiskDrive Physical() {
        CDiskDrive drive(m_system);
        EXPECT_EQ(drive.InitPhysical("/dev/sdb", 1), 0) << drive.Error().Text;
        return drive;
    }
    CDiskDrive Logical(const std::string& path) {
        CDiskDrive drive(m_system);
        EXPECT_EQ(drive.InitLogical(path), 0) << drive.Error().Text;
        return drive;
    }

    TempDir m_dir;
    DiskImage m_image;
    std::string m_path;
    platform::TestDeviceSystem m_system;
};
