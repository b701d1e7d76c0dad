// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a CD/DVD into an ISO file: finding the drives, and the copy.
#include "core/tasks/isotask.h"

#include "core/ops/opsfixture.h"
#include "platform/filesystem.h"

namespace {

class IsoTaskTest : public OpsFixture {
protected:
    // Plays /dev/<name> as a CD/DVD drive with a disc of `sectors` 2048-byte
    // sectors whose volume descriptor states `stated` sectors of `blockSize` bytes.
    platform::TestDeviceSystem::Device& AddDisc(const std::string& name, std::uint32_t sectors,
                                                std::uint32_t stated, std::uint16_t blockSize = 2048) {
        Bytes disc(static_cast<std::size_t>(sectors) * 2048);
        for (std::size_t i = 0; i < disc.size(); ++i) {
            disc[i] = static_cast<std::uint8_t>(i * 7 + i / 2048 + name.size());
        }
        const std::size_t pvd = 16 * 2048;
        disc[pvd + 128] = static_cast<std::uint8_t>(blockSize & 0xFF);
        disc[pvd + 129] = static_cast<std::uint8_t>(blockSize >> 8);
        for (int i = 0; i < 4; ++i) {
            disc[pvd + 80 + i] = static_cast<std::uint8_t>(stated >> (8 * i));
        }
        WriteWholeFile(m_dir.File(name), disc);
        return m_system.AddDisk(name, m_dir.File(name));
    }

    TaskFrontEnd FrontEnd() { return {m_context.ui, m_settings, RunOn(m_context)}; }

    static std::vector<std::string> Names(const DriveList& drives) {
        std::vector<std::string> names;
        for (const CDiskDrive& drive : drives) {
            names.push_back(drive.Name());
        }
        return names;
    }

    TestContext m_context;
};

// Only CD/DVD drives the user may read, in the order of their names, each with
// the size its disc states; an empty drive is listed all the same.
TEST_F(IsoTaskTest, FindsTheDiscDrives) {
    AddDisk("sda", 2000);
    AddDisc("sr10", 40, 30);
    AddDisc("sr2", 40, 35);
    AddDisc("sr3", 40, 35).mayRead = false;
    AddDisc("sr4", 40, 35).noMedium = true;
    IsoTask task(FrontEnd());
    DriveList drives;
    ASSERT_TRUE(task.FindDrives(m_system, drives));
    EXPECT_EQ(Names(drives), (std::vector<std::string>{"/dev/sr2", "/dev/sr4", "/dev/sr10"}));
    EXPECT_EQ(drives[0].Info().SECTORSTOTAL, 35u);
    EXPECT_EQ(drives[0].Info().BYTESPERSEC, 2048u);
    EXPECT_EQ(drives[2].Info().SECTORSTOTAL, 30u);
    EXPECT_TRUE(m_context.ui.messages.empty());
}

TEST_F(IsoTaskTest, NoDiscDrives) {
    AddDisk("sda", 2000);
    AddDisc("sr0", 40, 30).mayRead = false;
    IsoTask task(FrontEnd());
    DriveList drives;
    EXPECT_FALSE(task.FindDrives(m_system, drives));
    EXPECT_TRUE(drives.empty());
    EXPECT_EQ(m_context.ui.messages,
              (std::vector<std::string>{"No CD/DVD Drives were found on the system."}));
}

// The disc is copied as its descriptor states, whatever the settings say about
// unused space; a descriptor without 2048-byte blocks gives an empty file.
TEST_F(IsoTaskTest, CopiesTheStatedSectors) {
    AddDisc("sr0", 40, 30);
    AddDisc("sr1", 40, 30, 512);
    struct Case {
        const char* drive;
        std::uint32_t ignoreUnused;
        std::size_t bytes;
    };
    for (const Case& c : {Case{"sr0", 0, 30 * 2048}, Case{"sr0", 1, 30 * 2048}, Case{"sr1", 0, 0}}) {
        m_settings.IgnoreUnusedSpaceReadDisk = c.ignoreUnused;
        IsoTask task(FrontEnd());
        DriveList drives;
        ASSERT_TRUE(task.FindDrives(m_system, drives));
        ASSERT_EQ(drives.size(), 2u);
        const CDiskDrive& drive = drives[std::string(c.drive) == "sr0" ? 0 : 1];
        const std::string path = m_dir.File(std::string(c.drive) + ".iso");
        EXPECT_EQ(task.Run({path, false}, drive), TaskOutcome::Completed) << c.drive;
        EXPECT_EQ(ReadWholeFile(path), Part(ReadWholeFile(m_dir.File(c.drive)), 0, c.bytes)) << c.drive;
    }
}

TEST_F(IsoTaskTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    AddDisc("sr0", 40, 30);
    IsoTask task(FrontEnd());
    DriveList drives;
    ASSERT_TRUE(task.FindDrives(m_system, drives));
    const std::string path = m_dir.File("disc.iso");
    WriteWholeFile(path, Bytes(10, 1));
    m_context.ui.answer = false;
    EXPECT_EQ(task.Run({path, true}, drives[0]), TaskOutcome::Refused);
    ASSERT_EQ(m_context.ui.questions.size(), 1u);
    EXPECT_EQ(m_context.ui.questions[0], path + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadWholeFile(path), Bytes(10, 1));
}

} // namespace
