// SPDX-License-Identifier: GPL-3.0-or-later
// A drive that opens only through the desktop's disk service once the user
// gives a password: listed and marked without anyone being asked, opened with
// the password when an operation uses it, and a refusal explained.
#include "core/drive/diskdrive.h"
#include "core/errors/stringtable.h"
#include "platform/serviceerror.h"

#include "drivefixture.h"

namespace {

class DriveAuthorisationTest : public DriveFixture {
protected:
    DriveAuthorisationTest() { m_system.Get("/dev/sdb").needsAuthorisation = true; }

    const CDiskDrive* Listed(const DriveList& list, const std::string& name) {
        for (const CDiskDrive& drive : list) {
            if (drive.Name() == name) {
                return &drive;
            }
        }
        return nullptr;
    }
};

TEST_F(DriveAuthorisationTest, ListingMarksTheDriveWithoutAskingAnyone) {
    DriveList physical;
    DriveList logical;
    CErrorInfo error;
    ASSERT_EQ(EnumeratePhysicalDrives(physical, 1, error, m_system), 0) << error.Text;
    ASSERT_EQ(EnumerateLogicalDrives(logical, 1, error, m_system), 0) << error.Text;
    EXPECT_EQ(m_system.Get("/dev/sdb").askedOpens, 0);

    const CDiskDrive* listed = Listed(physical, "/dev/sdb");
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE(listed->NeedsAuthorisation());
    // The window's refresh of the selected drive describes it from what the
    // system tells without opening: the size, all of it counting as used, as
    // the partition table is not read; still nobody is asked.
    CDiskDrive disk = *listed;
    ASSERT_EQ(disk.Refresh(), 0) << disk.Error().Text;
    EXPECT_TRUE(disk.NeedsAuthorisation());
    EXPECT_EQ(disk.Info().SECTORSTOTAL, kSectors);
    EXPECT_EQ(disk.Info().SECTORSUSED, kSectors);
    EXPECT_TRUE(disk.Partitions().empty());
    EXPECT_EQ(m_system.Get("/dev/sdb").askedOpens, 0);
    ASSERT_NE(Listed(logical, "/dev/sdb1"), nullptr);
}

TEST_F(DriveAuthorisationTest, AnOperationsRefreshAsksAndReadsTheDriveThen) {
    CDiskDrive drive(m_system);
    ASSERT_EQ(drive.InitPhysical("/dev/sdb", 1), 0) << drive.Error().Text;
    EXPECT_TRUE(drive.NeedsAuthorisation());
    ASSERT_EQ(drive.Refresh(true), 0) << drive.Error().Text;
    EXPECT_GE(m_system.Get("/dev/sdb").askedOpens, 1);
    EXPECT_FALSE(drive.NeedsAuthorisation());
    // The partition table is read now: the used sectors end with sdb5.
    EXPECT_FALSE(drive.Partitions().empty());
    EXPECT_EQ(drive.Info().SECTORSUSED, 3126u + 3000u);
}

TEST_F(DriveAuthorisationTest, ARefusalSaysWhyAndWhatToDo) {
    struct Case {
        int refusal;
        Msg reason;
    } cases[] = {
        {platform::kServiceRefused, Msg::DiskServiceRefused},
        {platform::kServiceCancelled, Msg::DiskServiceCancelled},
        {platform::kServiceNoAgent, Msg::DiskServiceNoAgent},
        {platform::kServiceMissing, Msg::DiskServiceMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        m_system.Get("/dev/sdb").authorisationError = c.refusal;
        CDiskDrive drive(m_system);
        ASSERT_EQ(drive.InitPhysical("/dev/sdb", 1), 0) << drive.Error().Text;
        EXPECT_NE(drive.Refresh(true), 0);
        EXPECT_NE(drive.Open(kGenericRead | kGenericWrite), 0);
        const std::string& text = drive.Error().Text;
        // The failure names the drive, the line below says why.
        EXPECT_NE(text.find("/dev/sdb"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\n") + std::string(CStringTable::Current().Text(c.reason))),
                  std::string::npos)
            << text;
        EXPECT_EQ(m_system.Get("/dev/sdb").writes, 0);
    }
}

} // namespace
