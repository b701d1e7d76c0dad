// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drive/diskdrive.h"

#include "drivefixture.h"

#include <functional>

namespace {

class DriveEnumerationTest : public DriveFixture {
protected:
    // All disks share one image. Only loop2 and loop10 are attached and writable loop devices. sda
    // is present but may not be read. sr0 and fd0 are not physical drives. sdc holds a volume on
    // the whole disk, and sdd holds none.
    DriveEnumerationTest() {
        auto& loop10 = m_system.AddDisk("loop10", m_path);
        loop10.facts.loopAttached = true;
        m_system.AddDisk("loop2", m_path).facts.loopAttached = true;
        m_system.AddDisk("loop0", m_path); // not attached
        auto& snap = m_system.AddDisk("loop1", m_path);
        snap.facts.loopAttached = true;
        snap.facts.readOnly = true;
        m_system.AddDisk("sda", m_path).mayRead = false; // the user may not open it
        m_system.AddDisk("sr0", m_path);
        m_system.AddDisk("fd0", m_path, 1474560);
        // A stick formatted without partitions, and a blank one.
        m_system.AddDisk("sdc", m_path).volume = platform::VolumeFacts{"vfat", "FAT16", "", "", ""};
        m_system.AddDisk("sdd", m_path);
    }

    static std::vector<std::string> Names(const DriveList& list) {
        std::vector<std::string> names;
        for (const CDiskDrive& drive : list) {
            names.push_back(drive.Name());
        }
        return names;
    }
};

TEST_F(DriveEnumerationTest, PhysicalDrivesInKernelOrder) {
    DriveList list;
    CErrorInfo error;
    ASSERT_EQ(EnumeratePhysicalDrives(list, 1, error, m_system), 0) << error.Text;
    // The order follows KernelNameLess, so loop2 comes before loop10 whatever order the disks were
    // added in.
    EXPECT_EQ(Names(list),
              (std::vector<std::string>{"/dev/loop2", "/dev/loop10", "/dev/sdb", "/dev/sdc", "/dev/sdd"}));
    // Numbers count every disk offered, also the one this user may not open.
    std::vector<int> numbers;
    for (const CDiskDrive& drive : list) {
        numbers.push_back(drive.PhysicalNumber());
        EXPECT_EQ(drive.Info().DRIVETYPE, "Physical Drive");
    }
    // The numbers follow the sorted disks: loop2 0, loop10 1, sda 2 (not listed), sdb 3, sdc 4,
    // sdd 5. A skipped disk still uses up a number.
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 3, 4, 5}));
    EXPECT_EQ(list[2].DriveLetters(), "sdb1 sdb2 sdb5");
    // sdc has no partitions, so its only letter is its own name. sdd, with no volume, has none.
    EXPECT_EQ(list[3].DriveLetters(), "sdc");
    EXPECT_EQ(list[4].DriveLetters(), "");

    // Looked up on its own, a disk gets the same number.
    CDiskDrive single(m_system);
    // No number is passed here, yet the disk gets 4, the same place as in the full list.
    ASSERT_EQ(single.InitPhysical("/dev/sdc"), 0);
    EXPECT_EQ(single.PhysicalNumber(), 4);
}

TEST_F(DriveEnumerationTest, LogicalDrives) {
    DriveList list;
    CErrorInfo error;
    ASSERT_EQ(EnumerateLogicalDrives(list, 1, error, m_system), 0) << error.Text;
    // In the logical list, sr0, sdb3 and the blank sdd are left out. sdc appears as a volume that
    // is its own disk.
    EXPECT_EQ(Names(list),
              (std::vector<std::string>{"/dev/fd0", "/dev/sdb1", "/dev/sdb2", "/dev/sdb5", "/dev/sdc"}));
    EXPECT_EQ(list[0].Info().DRIVETYPE, "Floppy Disk");
    EXPECT_EQ(list[1].Info().DRIVETYPE, "Removable Disk");
}

TEST_F(DriveEnumerationTest, ListsStayEmptyWhenNotShown) {
    // The list is filled beforehand, which shows that a zero show value clears it instead of
    // leaving old drives.
    DriveList list(3, CDiskDrive(m_system));
    CErrorInfo error;
    EXPECT_EQ(EnumerateLogicalDrives(list, 0, error, m_system), 0);
    EXPECT_TRUE(list.empty());
    list.resize(2, CDiskDrive(m_system));
    EXPECT_EQ(EnumeratePhysicalDrives(list, 0, error, m_system), 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(DriveEnumerationTest, FailingDriveEndsThePhysicalList) {
    m_system.Get("sdc").openError = EIO;
    DriveList list;
    CErrorInfo error;
    // Listing stops at sdc with -1. The drives before it stay in the list, and sdd after it is
    // never reached.
    EXPECT_EQ(EnumeratePhysicalDrives(list, 1, error, m_system), -1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"/dev/loop2", "/dev/loop10", "/dev/sdb"}));
    EXPECT_NE(error.Text.find("Failed to open /dev/sdc."), std::string::npos);
}

// One drive looked up by path or number is the drive the whole list holds,
// and the other disks are not opened for it: one that fails does not matter.
TEST_F(DriveEnumerationTest, FindsOneDriveWithoutDescribingTheOthers) {
    m_system.Get("sdb").openError = EIO;
    // Each factory returns a predicate over (path, number). byPath ignores the number, and
    // byNumber ignores the path.
    const auto byPath = [](const std::string& name) {
        return [name](const std::string& path, int) { return path == name; };
    };
    const auto byNumber = [](int wanted) {
        return [wanted](const std::string&, int number) { return number == wanted; };
    };
    struct Case {
        const char* name;
        std::function<bool(const std::string&, int)> wanted;
        int show;
        int result;
        const char* found; // its name, or the start of the failure's text
        int number;
    };
    // Result 1 means found, 0 means no match or nothing shown, and -1 means the match failed to
    // open. Number 2 is sda, which may not be read, so it is not found. sdd is found although sdb,
    // earlier in order, fails to open.
    const Case cases[] = {
        {"by path", byPath("/dev/sdd"), 1, 1, "/dev/sdd", 5},
        {"by number", byNumber(4), 1, 1, "/dev/sdc", 4},
        {"not shown", byPath("/dev/sdd"), 0, 0, "", 0},
        {"not a physical drive", byPath("/dev/sr0"), 1, 0, "", 0},
        {"may not be opened", byNumber(2), 1, 0, "", 0},
        {"fails to open", byPath("/dev/sdb"), 1, -1, "Failed to open /dev/sdb.", 0},
    };
    for (const Case& c : cases) {
        CDiskDrive drive(m_system);
        CErrorInfo error;
        EXPECT_EQ(FindPhysicalDrive(c.wanted, c.show, drive, error, m_system), c.result) << c.name;
        if (c.result == 1) {
            EXPECT_EQ(drive.Name(), c.found) << c.name;
            EXPECT_EQ(drive.PhysicalNumber(), c.number) << c.name;
            EXPECT_EQ(drive.Info().DRIVETYPE, "Physical Drive") << c.name;
        } else if (c.result < 0) {
            EXPECT_NE(error.Text.find(c.found), std::string::npos) << c.name << ": " << error.Text;
        }
    }
    // The full list stops at the failing disk; the lookup reaches past it.
    m_system.Get("sdb").openError = 0;
    DriveList list;
    CErrorInfo error;
    ASSERT_EQ(EnumeratePhysicalDrives(list, 1, error, m_system), 0);
    CDiskDrive sdd(m_system);
    ASSERT_EQ(FindPhysicalDrive(byPath("/dev/sdd"), 1, sdd, error, m_system), 1);
    // Once sdb opens again, the single lookup describes sdd exactly as the full list's last entry
    // does.
    EXPECT_EQ(sdd.Info().SECTORSTOTAL, list.back().Info().SECTORSTOTAL);
    EXPECT_EQ(sdd.DriveLetters(), list.back().DriveLetters());
}

} // namespace
