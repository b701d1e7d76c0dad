// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drive/diskdrive.h"

#include "core/records/badsectormarker.h"
#include "drivefixture.h"

#include <cerrno>
#include <cstring>

namespace {

// Compares only the first prefix.size() characters, so messages may carry appended system text.
bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

class SectorIoTest : public DriveFixture {
protected:
    // The tests use this order: Refresh, Open, then BeginTransfer. After that, Progress counts
    // against the whole disk's size.
    CDiskDrive OpenPhysical(std::uint32_t access) {
        CDiskDrive drive = Physical();
        EXPECT_EQ(drive.Refresh(), 0);
        EXPECT_EQ(drive.Open(access), 0) << drive.Error().Text;
        drive.BeginTransfer();
        return drive;
    }
    // Compares one 512-byte sector with the fixture image's pattern for that sector number, so
    // data read from the wrong sector fails.
    bool SectorHoldsPattern(const std::uint8_t* data, std::uint64_t sector) {
        for (std::size_t i = 0; i < 512; ++i) {
            if (data[i] != DiskImage::PatternByte(sector, i)) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(SectorIoTest, ProtectionRefusesTheSystemDriveWithoutTouchingIt) {
    // Both the whole disk and one of its partitions are listed as system paths.
    m_system.systemPaths = {"/dev/sdb", "/dev/sdb2"};
    const auto before = ReadWholeFile(m_path);
    for (const char* path : {"/dev/sdb", "/dev/sdb2"}) {
        // Any access that includes writing is refused, whether alone or combined with reading.
        for (std::uint32_t access : {kGenericWrite, kGenericRead | kGenericWrite}) {
            CDiskDrive drive(m_system);
            drive.InitLogical(path);
            // The refusal returns -1, while device failures in OpenFailures return -2. Code stays
            // 0 because the device is never asked.
            EXPECT_EQ(drive.Open(access), -1) << path;
            EXPECT_FALSE(drive.IsOpen());
            EXPECT_EQ(drive.Error().Text, std::string("For security reasons ") + path +
                                              " is not allowed in any write operations.\nCheck the settings "
                                              "on how to change this.");
            EXPECT_EQ(drive.Error().Code, 0u);
        }
    }
    // opens counts device opens, so zero shows the check comes before any system call and the
    // image is untouched.
    EXPECT_EQ(m_system.Get("sdb").opens, 0);
    EXPECT_EQ(m_system.Get("sdb2").opens, 0);
    EXPECT_EQ(ReadWholeFile(m_path), before);

    // Reading is allowed, and a user who turned the protection off may write.
    CDiskDrive drive(m_system);
    drive.InitPhysical("/dev/sdb", 1);
    // Read-only access to a system drive opens normally.
    EXPECT_EQ(drive.Open(kGenericRead), 0);
    EXPECT_EQ(drive.Close(), 0);
    // Turning protection off on this drive lets it open for writing even though sdb is still a
    // system path.
    drive.SetProtect(false);
    EXPECT_EQ(drive.Open(kGenericRead | kGenericWrite), 0);
    EXPECT_EQ(drive.Close(), 0);
    // Other drives are not protected.
    m_system.systemPaths.clear();
    CDiskDrive other(m_system);
    other.InitLogical("/dev/sdb1");
    // With the list cleared, sdb1 opens for writing without SetProtect(false).
    EXPECT_EQ(other.Open(kGenericWrite), 0);
    EXPECT_EQ(other.Close(), 0);
}

TEST_F(SectorIoTest, VolumeOpenedForWritingIsLocked) {
    CDiskDrive drive = Logical("/dev/sdb1");
    ASSERT_EQ(drive.Open(kGenericRead | kGenericWrite), 0);
    // A logical volume opened with write access is locked exactly once.
    EXPECT_EQ(m_system.Get("sdb1").locks, 1);
    EXPECT_EQ(drive.Close(), 0);

    m_system.Get("sdb1").lockError = EBUSY; // mounted
    // A lock failure does not fail Open: it returns 0, the drive stays open, and the lock message
    // is left in the error text.
    ASSERT_EQ(drive.Open(kGenericRead | kGenericWrite), 0);
    EXPECT_TRUE(drive.IsOpen());
    EXPECT_NE(drive.Error().Text.find("Failed to lock /dev/sdb1."), std::string::npos);
    EXPECT_EQ(drive.Close(), 0);

    CDiskDrive disk = Physical(); // whole disks are not locked
    ASSERT_EQ(disk.Open(kGenericWrite), 0);
    // Opening the whole disk for writing does not lock it.
    EXPECT_EQ(m_system.Get("sdb").locks, 0);
    EXPECT_EQ(disk.Close(), 0);
}

TEST_F(SectorIoTest, OpenFailures) {
    // What the system answers when the device is opened, and what the user is
    // told: a refusal is not "failed", and a refused write means a read-only
    // medium whichever of the answers the driver gives.
    struct Case {
        const char* setup;
        int openError;
        std::uint32_t access;
        const char* message;
    };
    const Case cases[] = {
        {"denied, read", EACCES, kGenericRead, "You have no permission to open /dev/sdb."},
        {"not permitted, read", EPERM, kGenericRead, "You have no permission to open /dev/sdb."},
        {"denied, write", EACCES, kGenericRead | kGenericWrite, "You have no permission to open /dev/sdb."},
        {"not permitted, write", EPERM, kGenericRead | kGenericWrite,
         "The disk drive /dev/sdb is write protected."},
        {"read-only file system, write", EROFS, kGenericRead | kGenericWrite,
         "The disk drive /dev/sdb is write protected."},
        {"protected", 0, kGenericRead | kGenericWrite, "The disk drive /dev/sdb is write protected."},
        {"nomedium", 0, kGenericRead | kGenericWrite, "There is no media in /dev/sdb."},
        {"i/o error", EIO, kGenericRead, "Failed to open /dev/sdb."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        auto& disk = m_system.Get("sdb");
        // The "protected" and "nomedium" rows give no open errno and instead set the device's
        // writeProtected or noMedium flag.
        disk.openError = c.openError;
        disk.writeProtected = std::string(c.setup) == "protected";
        disk.noMedium = std::string(c.setup) == "nomedium";
        CDiskDrive drive(m_system);
        ASSERT_EQ(drive.InitLogical("/dev/sdb"), 0);
        // Every refusal from the device returns -2, leaves the drive closed and carries a nonzero
        // Code.
        EXPECT_EQ(drive.Open(c.access), -2);
        EXPECT_FALSE(drive.IsOpen());
        EXPECT_TRUE(StartsWith(drive.Error().Text, c.message)) << drive.Error().Text;
        EXPECT_NE(drive.Error().Code, 0u);
    }
    EXPECT_EQ(m_system.Get("sdb").writeOpens, 0);
}

TEST_F(SectorIoTest, ReadsWholeBlocksAndCountsProgress) {
    CDiskDrive drive = OpenPhysical(kGenericRead);
    // The total is the whole disk, kSectors times 512 bytes.
    EXPECT_EQ(drive.Progress().BytesTotal(), kSectors * 512);
    std::vector<std::uint8_t> block(8 * 512);
    std::uint32_t done = 0;
    ASSERT_EQ(drive.SetPosition(100 * 512), 0);
    // Reads 8 sectors from sector 100. Each must match its own pattern, so an offset error would
    // show.
    ASSERT_EQ(drive.ReadSectors(block.data(), 8 * 512, done, false, 1, 100, 8), 0);
    EXPECT_EQ(done, 8u * 512);
    for (std::uint64_t s = 0; s < 8; ++s) {
        EXPECT_TRUE(SectorHoldsPattern(block.data() + s * 512, 100 + s)) << s;
    }
    EXPECT_EQ(drive.Progress().BytesDone(), 8u * 512);
    // At the end of the disk a read reports what the system delivered.
    ASSERT_EQ(drive.SetPosition((kSectors - 2) * 512), 0);
    // Only sectors kSectors-2 and kSectors-1 exist, so done is 1024 and the call still returns 0.
    ASSERT_EQ(drive.ReadSectors(block.data(), 8 * 512, done, false, 1, kSectors - 2, 8), 0);
    EXPECT_EQ(done, 2u * 512);
}

TEST_F(SectorIoTest, UnreadableSectorsGetMarkersAndAreSkipped) {
    // Sector 205 lies inside the block 200 to 207 read next.
    m_system.Get("sdb").unreadable = {205};
    CDiskDrive drive = OpenPhysical(kGenericRead);
    std::vector<std::uint8_t> block(8 * 512, 0xAB);
    std::uint32_t done = 0;
    ASSERT_EQ(drive.SetPosition(200 * 512), 0);
    // A block read once, without skipping: it fails as a whole and the position stays.
    EXPECT_EQ(drive.ReadSectors(block.data(), 8 * 512, done, false, 1, 200, 8), -1);
    EXPECT_EQ(done, 0u);
    // Block messages give the start sector as passed (200), while the single-sector messages below
    // count from 1.
    EXPECT_TRUE(StartsWith(drive.Error().Text, "Failed to read 4096 bytes at sector 200 on /dev/sdb."))
        << drive.Error().Text;
    EXPECT_EQ(drive.Error().Code, static_cast<std::uint32_t>(EIO));
    // On failure the 0xAB fill is overwritten: a bad-sector marker at the start, then zeros from
    // byte 22 to the end of all eight sectors.
    EXPECT_TRUE(IsBadSectorMarker(block));
    EXPECT_TRUE(std::all_of(block.begin() + 22, block.end(), [](std::uint8_t b) { return b == 0; }));
    // A failed block adds nothing to progress.
    EXPECT_EQ(drive.Progress().BytesDone(), 0u);

    // The same block again sector by sector, skipping what stays unreadable. The
    // good neighbours of the bad sector share its cache page, and still read.
    m_system.Get("sdb").directReads = 0;
    int failures = 0;
    for (std::uint64_t s = 200; s < 208; ++s) {
        std::uint8_t* sector = block.data() + (s - 200) * 512;
        // Skipping is on, with up to 3 attempts per sector. done reports the sector as handled
        // even when it fails, so the transfer can move past it.
        int rc = drive.ReadSectors(sector, 512, done, true, 3, s, 1);
        EXPECT_EQ(done, 512u) << s;
        if (s == 205) {
            EXPECT_EQ(rc, -1);
            ++failures;
            EXPECT_TRUE(IsBadSectorMarker(std::span<const std::uint8_t>(sector, 512)));
            // Byte 22, the first after the marker, is zero as in the block case.
            EXPECT_EQ(sector[22], 0);
            // Sector numbers are counted from 1 in messages.
            EXPECT_TRUE(StartsWith(drive.Error().Text, "Failed to read sector 206 on /dev/sdb.\n"))
                << drive.Error().Text;
        } else {
            EXPECT_EQ(rc, 0) << drive.Error().Text;
            EXPECT_TRUE(SectorHoldsPattern(sector, s)) << s;
        }
    }
    EXPECT_EQ(failures, 1);
    // Each good sector takes one direct read; only the bad one is retried, up to the three
    // attempts passed.
    EXPECT_EQ(m_system.Get("sdb").directReads, 7 + 3); // three attempts at the bad sector
    // The skipped sector counts toward progress, so all eight sectors, 4096 bytes, are done.
    EXPECT_EQ(drive.Progress().BytesDone(), 8u * 512);
    // The position stayed in step: the next read is sector 208.
    ASSERT_EQ(drive.ReadSectors(block.data(), 512, done, false, 1, 208, 1), 0);
    EXPECT_TRUE(SectorHoldsPattern(block.data(), 208));
}

TEST_F(SectorIoTest, FirstSectorUnreadableIsSectorOne) {
    // Sector 0 is unreadable, and the message reports it as sector 1.
    m_system.Get("sdb").unreadable = {0};
    CDiskDrive drive = Physical();
    ASSERT_EQ(drive.Open(kGenericRead), 0);
    std::vector<std::uint8_t> sector(512);
    std::uint32_t done = 0;
    EXPECT_EQ(drive.ReadSectors(sector.data(), 512, done, true, 2, 0, 1), -1);
    EXPECT_TRUE(StartsWith(drive.Error().Text, "Failed to read sector 1 on /dev/sdb.\n"))
        << drive.Error().Text;
}

TEST_F(SectorIoTest, NoAttemptsFailsWithoutTouchingTheDevice) {
    CDiskDrive drive = OpenPhysical(kGenericRead);
    std::vector<std::uint8_t> sector(512, 0xAB);
    std::uint32_t done = 0;
    m_system.Get("sdb").directReads = 0;
    // Zero attempts fails without any read. The message is the bare sentence, without the line
    // break and added text of failures where a read was tried, and the buffer still gets the
    // marker.
    EXPECT_EQ(drive.ReadSectors(sector.data(), 512, done, true, 0, 0, 1), -1);
    EXPECT_EQ(m_system.Get("sdb").directReads, 0);
    EXPECT_EQ(drive.Error().Text, "Failed to read sector 1 on /dev/sdb.");
    EXPECT_TRUE(IsBadSectorMarker(sector));
}

TEST_F(SectorIoTest, MediumRemovedDuringATransferStopsIt) {
    CDiskDrive drive = OpenPhysical(kGenericRead);
    std::vector<std::uint8_t> block(4096);
    std::uint32_t done = 0;
    // The first block succeeds while the medium is present.
    ASSERT_EQ(drive.ReadSectors(block.data(), 4096, done, false, 1, 0, 8), 0);
    // After Remove, Get still returns the device's record, so its counters can be reset and read
    // below.
    m_system.Remove("sdb");
    m_system.Get("sdb").directReads = 0;
    // A vanished medium returns -2 rather than -1, even with skipping on and three attempts
    // allowed.
    EXPECT_EQ(drive.ReadSectors(block.data(), 512, done, true, 3, 8, 1), -2);
    EXPECT_EQ(done, 0u);                           // nothing is skipped
    EXPECT_EQ(m_system.Get("sdb").directReads, 1); // and nothing is retried
    EXPECT_TRUE(StartsWith(drive.Error().Text,
                           "The disk drive /dev/sdb is no longer there: the drive or its medium has b"))
        << drive.Error().Text;
    // The marker lands in the buffer even though the sector was not skipped.
    EXPECT_TRUE(IsBadSectorMarker(block));
    // Closing after the medium is gone still returns 0.
    EXPECT_EQ(drive.Close(), 0);
}

TEST_F(SectorIoTest, WritesLandInTheDevice) {
    CDiskDrive drive = OpenPhysical(kGenericRead | kGenericWrite);
    std::vector<std::uint8_t> data(2 * 512, 0x5A);
    std::uint32_t written = 0;
    ASSERT_EQ(drive.SetPosition(300 * 512), 0);
    // Writes sectors 300 and 301; both written and progress count 1024 bytes.
    ASSERT_EQ(drive.WriteSectors(data.data(), 1024, written, 300, 2), 0);
    EXPECT_EQ(written, 1024u);
    EXPECT_EQ(drive.Progress().BytesDone(), 1024u);
    ASSERT_EQ(drive.Close(), 0);
    const auto file = ReadWholeFile(m_path);
    EXPECT_TRUE(std::all_of(file.begin() + 300 * 512, file.begin() + 302 * 512,
                            [](std::uint8_t b) { return b == 0x5A; }));
    // Sector 302, just past the write, still holds its pattern.
    EXPECT_EQ(file[302 * 512], DiskImage::PatternByte(302, 0));
}

TEST_F(SectorIoTest, WriteFailures) {
    struct Case {
        int error;
        std::uint32_t count;
        const char* message;
    };
    // Write protection gives one message for any count. EIO uses the single-sector form, counted
    // from 1 (sector 301 for 300), or the block form with the start sector as passed.
    const Case cases[] = {
        {EROFS, 1, "The disk drive /dev/sdb is write protected."},
        {EROFS, 8, "The disk drive /dev/sdb is write protected."},
        {EIO, 1, "Failed to write sector 301 on /dev/sdb."},
        {EIO, 8, "Failed to write 4096 bytes at sector 300 on /dev/sdb."},
    };
    for (const Case& c : cases) {
        m_system.Get("sdb").writeError = c.error;
        CDiskDrive drive = OpenPhysical(kGenericRead | kGenericWrite);
        std::vector<std::uint8_t> data(c.count * 512);
        // written starts at 7 so the test can see the failure reset it to 0.
        std::uint32_t written = 7;
        ASSERT_EQ(drive.SetPosition(300 * 512), 0);
        EXPECT_EQ(drive.WriteSectors(data.data(), c.count * 512, written, 300, c.count), -1);
        EXPECT_EQ(written, 0u);
        EXPECT_TRUE(StartsWith(drive.Error().Text, c.message)) << drive.Error().Text;
        EXPECT_EQ(drive.Error().Code, static_cast<std::uint32_t>(c.error));
        EXPECT_EQ(drive.Close(), 0);
    }
    // A drive opened for reading is never written.
    m_system.Get("sdb").writeError = 0;
    CDiskDrive reader = OpenPhysical(kGenericRead);
    std::vector<std::uint8_t> data(512);
    std::uint32_t written = 0;
    EXPECT_EQ(reader.WriteSectors(data.data(), 512, written, 0, 1), -1);
    EXPECT_EQ(reader.Close(), 0);
    // The four failing cases account for all four device writes, so the read-only drive's call
    // never reached the device.
    EXPECT_EQ(m_system.Get("sdb").writes, 4);
}

TEST_F(SectorIoTest, CloseTwiceAndCloseFailure) {
    CDiskDrive drive = OpenPhysical(kGenericRead);
    EXPECT_EQ(drive.Close(), 0);
    // Closing an already closed drive is a no-op that returns 0.
    EXPECT_EQ(drive.Close(), 0);
    m_system.Get("sdb").closeError = EIO;
    ASSERT_EQ(drive.Open(kGenericRead), 0);
    // A failing close returns -2, and the message may appear anywhere in the text.
    EXPECT_EQ(drive.Close(), -2);
    EXPECT_NE(drive.Error().Text.find("Failed to close /dev/sdb."), std::string::npos);
}

TEST_F(SectorIoTest, PartitionTableReread) {
    CDiskDrive drive = OpenPhysical(kGenericRead | kGenericWrite);
    // UpdateProperties asks the whole disk to re-read its partition table.
    EXPECT_EQ(drive.UpdateProperties(), 0);
    m_system.Get("sdb").rereadError = EINVAL; // a device without partitions
    // EINVAL, as from a device without partitions, is treated as success.
    EXPECT_EQ(drive.UpdateProperties(), 0);
    m_system.Get("sdb").rereadError = EBUSY;
    // Any other error, here EBUSY, returns -1. Each of the three calls asked the device once.
    EXPECT_EQ(drive.UpdateProperties(), -1);
    EXPECT_NE(drive.Error().Text.find("Failed to update partition information for /dev/sdb."),
              std::string::npos);
    EXPECT_EQ(m_system.Get("sdb").rereads, 3);
    drive.Close();

    CDiskDrive volume = Logical("/dev/sdb1"); // volumes are not asked
    ASSERT_EQ(volume.Open(kGenericRead), 0);
    // For a volume, UpdateProperties returns 0 without asking the device.
    EXPECT_EQ(volume.UpdateProperties(), 0);
    EXPECT_EQ(m_system.Get("sdb1").rereads, 0);
    volume.Close();
}

TEST_F(SectorIoTest, DismountVolumesAfterWriting) {
    m_system.Get("sdb1").mountPoints = {"/media/a"};
    m_system.Get("sdb5").mountPoints = {"/media/b", "/media/b/inner"};
    CDiskDrive drive = OpenPhysical(kGenericRead | kGenericWrite);
    ASSERT_EQ(drive.DismountVolumes(), 0) << drive.Error().Text;
    EXPECT_EQ(m_system.Get("sdb1").unmounted, std::vector<std::string>{"/media/a"});
    // The inner mount point is unmounted before the one it sits under.
    EXPECT_EQ(m_system.Get("sdb5").unmounted, (std::vector<std::string>{"/media/b/inner", "/media/b"}));

    m_system.Get("sdb2").mountPoints = {"/media/c"};
    m_system.Get("sdb2").unmountError = EBUSY;
    // One busy unmount fails the whole call with -3.
    EXPECT_EQ(drive.DismountVolumes(), -3);
    EXPECT_NE(drive.Error().Text.find("Failed to dismount /dev/sdb2."), std::string::npos);
    drive.Close();

    // Fixed disks are left alone.
    m_system.Get("sdb").facts.removable = false;
    // A disk that is not removable and sits on SATA is reported as Fixed Media, and
    // DismountVolumes then returns 0 without unmounting.
    m_system.Get("sdb").facts.bus = "SATA";
    CDiskDrive fixed = OpenPhysical(kGenericRead | kGenericWrite);
    EXPECT_EQ(fixed.Info().MEDIATYPE, "Fixed Media");
    EXPECT_EQ(fixed.DismountVolumes(), 0);
    EXPECT_EQ(m_system.Get("sdb2").mountPoints.size(), 1u);
    fixed.Close();
}

TEST_F(SectorIoTest, SetLayoutWritesOnlyTheTableOfTheMasterBootRecord) {
    // Fills the 446 boot-code bytes before the table so the test can see they survive.
    std::fill(m_image.Sector(0), m_image.Sector(0) + 446, 0xC3); // boot code
    m_image.Save(m_path);
    CDiskDrive drive = OpenPhysical(kGenericRead | kGenericWrite);
    DriveLayout layout;
    CPartitionInfo entry;
    // The partition starts at sector 2048 (1048576 bytes) and is 10000 sectors long.
    entry.StartingOffset = 2048 * 512;
    entry.PartitionLength = 10000 * 512;
    entry.PartitionType = 0x06;
    entry.BootIndicator = 1;
    entry.RewritePartition = 1;
    // Four entries, one per primary slot; only the first is in use.
    layout.Entries = {entry, CPartitionInfo(), CPartitionInfo(), CPartitionInfo()};
    ASSERT_EQ(drive.SetLayout(layout), 0) << drive.Error().Text;
    // SetLayout makes the device re-read its table once.
    EXPECT_EQ(m_system.Get("sdb").rereads, 1);
    ASSERT_EQ(drive.MakePartitionLba(0), 0);
    // MakePartitionLba turns type 0x06 into 0x0E in the drive's layout, and that type is what
    // reaches the disk.
    EXPECT_EQ(drive.Layout().Entries[0].PartitionType, 0x0E);
    ASSERT_EQ(drive.Close(), 0);

    const auto before = m_image.Bytes();
    const auto after = ReadWholeFile(m_path);
    ASSERT_EQ(after.size(), before.size());
    // The boot code and every sector after the first are byte-for-byte unchanged.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 446, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + 512, before.end(), after.begin() + 512));
    const std::uint8_t* e = after.data() + 446;
    // Within the entry, byte 0 is the boot flag (BootIndicator 1 written as 0x80), byte 4 the
    // type, and bytes 8 and 9 the low bytes of the start sector, 2048.
    EXPECT_EQ(e[0], 0x80);
    EXPECT_EQ(e[4], 0x0E);
    EXPECT_EQ(e[8] | (e[9] << 8), 2048);
    // Bytes 462 to 509 are the three empty entries, 16 bytes each, written as zeros.
    EXPECT_TRUE(std::all_of(after.begin() + 462, after.begin() + 510, [](std::uint8_t b) { return b == 0; }));

    // Entries of the chain of extended boot records are never written.
    CDiskDrive again = OpenPhysical(kGenericRead | kGenericWrite);
    layout.Entries.resize(8);
    // Index 4 lies past the four primary entries.
    layout.Entries[4] = entry;
    // The refusal closes the drive and leaves the image exactly as it was after the first write.
    EXPECT_EQ(again.SetLayout(layout), -1);
    EXPECT_FALSE(again.IsOpen());
    EXPECT_EQ(ReadWholeFile(m_path), after);
}

} // namespace
