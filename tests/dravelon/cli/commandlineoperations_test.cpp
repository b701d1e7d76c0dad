// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line operations on played drives, through the processor as the
// program runs them (with the runner, on this thread).
#include "dravelon/cli/commandlineoperations.h"

#include "core/errors/stringtable.h"
#include "core/frontend/uitext.h"
#include "core/image/imagefile.h"
#include "core/settings/settings.h"
#include "dravelon/cli/commandlineprocessor.h"
#include "dravelon/cli/systemdrivecatalog.h"
#include "platform/filesystem.h"
#include "platform/serviceerror.h"
#include "platform/testing/testdevicesystem.h"
#include "support/diskimage.h"
#include "support/fakeoperation.h"
#include "support/tempdir.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

class CommandLineOperationsTest : public ::testing::Test {
protected:
    CommandLineOperationsTest() {
        // Three disks, sda to sdc, each with its own pattern and one partition.
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::string("sd") + static_cast<char>('a' + i);
            DiskImage disk(2000);
            disk.Pattern(0, 2000);
            for (std::uint8_t& byte : disk.Bytes()) {
                byte = static_cast<std::uint8_t>(byte ^ (37 * (i + 1)));
            }
            std::fill(disk.Sector(0), disk.Sector(0) + 512, 0);
            disk.Entry(0, 0, 0x80, 0x0C, 63, 1000);
            disk.Save(m_dir.File(name));
            m_system.AddDisk(name, m_dir.File(name));
            m_system.AddPartition(name, name + "1", 63, 1000);
        }
        m_settings.PlaySound = 0;
    }

    int Run(const std::vector<std::string>& arguments) {
        SystemDriveCatalog drives(m_settings, m_system);
        CommandLineOperations operations(m_ui, drives, m_settings);
        CommandLineProcessor processor(m_ui, operations);
        return processor.Run(arguments);
    }

    bool Said(const std::string& text) const {
        for (const std::string& message : m_ui.messages) {
            if (message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    TempDir m_dir;
    platform::TestDeviceSystem m_system;
    CSettings m_settings;
    RecordingUi m_ui;
};

// "physicaldrive02" names the third disk of the enumeration.
TEST_F(CommandLineOperationsTest, PhysicalDriveNumber) {
    EXPECT_EQ(Run({"/dtf", "/i", "physicaldrive02", "/o", m_dir.File("d.ifu"), "/d", "third"}), 1);
    CImageFile image;
    image.SetFileName(m_dir.File("d.ifu"));
    ASSERT_EQ(image.OpenFile(platform::File::ReadAccess), 0);
    ASSERT_EQ(image.ReadInfo(), 0);
    EXPECT_EQ(image.FileInfo().Description, "third");
    const Bytes file = ReadWholeFile(m_dir.File("d.ifu"));
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 2000 * 512), ReadWholeFile(m_dir.File("sdc")));
    EXPECT_FALSE(m_ui.wrongThread);
}

TEST_F(CommandLineOperationsTest, DrivesThatDoNotExist) {
    EXPECT_EQ(Run({"/dtf", "/i", "PhysicalDrive7", "/o", m_dir.File("d.ifu")}), 0);
    EXPECT_TRUE(Said("The disk drive PhysicalDrive7 was not found on the system."));
    EXPECT_EQ(Run({"/eds", "/o", "/dev/sdq"}), 0);
    EXPECT_TRUE(Said("The disk drive /dev/sdq was not found on the system."));
    EXPECT_FALSE(platform::PathExists(m_dir.File("d.ifu")));
    // Writing reads the image first, so the drive is looked for with a sound one.
    const std::string ifu = m_dir.File("a.ifu");
    ASSERT_EQ(Run({"/dtf", "/i", "/dev/sda", "/o", ifu}), 1);
    EXPECT_EQ(Run({"/ftd", "/i", ifu, "/o", "/dev/sdq"}), 0);
    EXPECT_TRUE(Said("The disk drive /dev/sdq was not found on the system."));
}

// A drive the user may not open is not reported as missing: the message says
// so, and where the desktop's disk service refused it too, why and what to do.
TEST_F(CommandLineOperationsTest, DrivesTheUserMayNotOpen) {
    struct Case {
        const char* disk;
        int refusal;
        std::string reason;
    } cases[] = {
        {"sdb", platform::kServiceRefused,
         std::string(CStringTable::Current().Text(Msg::DiskServiceRefused))},
        {"sdc", EACCES, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disk);
        const std::string path = std::string("/dev/") + c.disk;
        auto& disk = m_system.Get(path);
        disk.mayRead = false;
        disk.openError = c.refusal;
        const Bytes before = ReadWholeFile(m_dir.File(c.disk));
        m_ui.messages.clear();
        EXPECT_EQ(Run({"/eds", "/o", path}), 0);
        ASSERT_EQ(m_ui.messages.size(), 1u);
        const std::string denied = UiText(Msg::PermissionDenied, path);
        EXPECT_EQ(m_ui.messages[0], c.reason.empty() ? denied : denied + "\n" + c.reason);
        EXPECT_EQ(ReadWholeFile(m_dir.File(c.disk)), before);
    }
}

// A whole round: read, check, convert, change the description, write back.
TEST_F(CommandLineOperationsTest, RoundTrip) {
    const std::string ifc = m_dir.File("a.ifc"), ifu = m_dir.File("a.ifu");
    ASSERT_EQ(Run({"/dtf", "/i", "/dev/sda", "/o", ifc}), 1);
    EXPECT_EQ(Run({"/cfi", "/i", ifc}), 1);
    EXPECT_TRUE(Said("File content has been verified and is OK."));
    ASSERT_EQ(Run({"/ftf", "/i", ifc, "/o", ifu}), 1);
    m_ui.messages.clear();
    ASSERT_EQ(Run({"/cfd", "/i", ifu, "/d", "renamed"}), 1);
    EXPECT_TRUE(m_ui.messages.empty());
    ASSERT_EQ(Run({"/ftd", "/i", ifu, "/o", "/dev/sdb"}), 1);
    EXPECT_EQ(ReadWholeFile(m_dir.File("sdb")), ReadWholeFile(m_dir.File("sda")));
    ASSERT_EQ(Run({"/eds", "/o", "/dev/sdb1"}), 1);
    const Bytes erased = ReadWholeFile(m_dir.File("sdb"));
    EXPECT_EQ(Bytes(erased.begin() + 63 * 512, erased.begin() + 1063 * 512), Bytes(1000 * 512, 0));
    EXPECT_TRUE(m_ui.questions.empty()); // the command line asks nothing here
}

// A read that fails, or is cancelled, leaves no file; neither does one whose
// output is a self-extracting file while no stub program is at hand.
TEST_F(CommandLineOperationsTest, UnfinishedImagesAreRemoved) {
    m_settings.ReadBadSectors = 0;
    m_system.Get("sda").unreadable = {1500};
    EXPECT_EQ(Run({"/dtf", "/i", "/dev/sda", "/o", m_dir.File("bad.ifc")}), 0);
    EXPECT_TRUE(Said("Failed to read"));
    EXPECT_FALSE(platform::PathExists(m_dir.File("bad.ifc")));

    m_ui.cancelPending = [] { return true; };
    EXPECT_EQ(Run({"/dtf", "/i", "/dev/sdb", "/o", m_dir.File("cancel.ifc")}), 0);
    EXPECT_FALSE(platform::PathExists(m_dir.File("cancel.ifc")));
    m_ui.cancelPending = nullptr;

    m_ui.messages.clear();
    EXPECT_EQ(Run({"/dtf", "/i", "/dev/sdb", "/o", m_dir.File("self.exe")}), 0);
    EXPECT_TRUE(Said("does not carry a complete self-extracting program"));
    EXPECT_FALSE(platform::PathExists(m_dir.File("self.exe")));
}

// Bad sectors kept as markers: the operation completes and lists them.
TEST_F(CommandLineOperationsTest, BadSectorsListed) {
    m_system.Get("sda").unreadable = {1500, 1501};
    EXPECT_EQ(Run({"/dtf", "/i", "/dev/sda", "/o", m_dir.File("bad.ifu")}), 1);
    ASSERT_FALSE(m_ui.messages.empty());
    const std::string& report = m_ui.messages.back();
    EXPECT_EQ(report.rfind("Bad Sectors\n2 (1.00 kB) of 2 000 (1000.00 kB), 0.10 %\nSector\tOffset\n"
                           "1 501\t750.00 kB (768 000 bytes)\n1 502\t750.50 kB (768 512 bytes)",
                           0),
              0u)
        << report;
}

TEST_F(CommandLineOperationsTest, RefusedOutputs) {
    // An existing file is replaced without a question...
    WriteWholeFile(m_dir.File("old.ifu"), Bytes(10, 1));
    EXPECT_EQ(Run({"/dtf", "/i", "/dev/sda", "/o", m_dir.File("old.ifu")}), 1);
    EXPECT_TRUE(m_ui.questions.empty());
    // ...unless it is read-only (for this user) or no file at all.
    EXPECT_EQ(Run({"/dtf", "/i", "/dev/sda", "/o", "/dev/null"}), 0);
    EXPECT_TRUE(Said("/dev/null is not a file."));
    EXPECT_EQ(Run({"/dtf", "/i", "/dev/sda", "/o", m_dir.Path()}), 0);
    EXPECT_TRUE(Said(m_dir.Path() + " is not a file."));
}

TEST_F(CommandLineOperationsTest, ProtectedDriveIsNeverWritten) {
    ASSERT_EQ(Run({"/dtf", "/i", "/dev/sda", "/o", m_dir.File("a.ifc")}), 1);
    m_system.systemPaths = {"/dev/sdb"};
    const Bytes before = ReadWholeFile(m_dir.File("sdb"));
    EXPECT_EQ(Run({"/ftd", "/i", m_dir.File("a.ifc"), "/o", "/dev/sdb"}), 0);
    EXPECT_EQ(Run({"/eds", "/o", "/dev/sdb"}), 0);
    EXPECT_TRUE(Said("For security reasons /dev/sdb is not allowed in any write operations."));
    EXPECT_EQ(ReadWholeFile(m_dir.File("sdb")), before);
    EXPECT_EQ(m_system.Get("sdb").writeOpens, 0);
}

TEST_F(CommandLineOperationsTest, CorruptFileStillEndsWithOne) {
    ASSERT_EQ(Run({"/dtf", "/i", "/dev/sda", "/o", m_dir.File("k.ifu")}), 1);
    Bytes file = ReadWholeFile(m_dir.File("k.ifu"));
    file[700 * 512] ^= 0x80;
    WriteWholeFile(m_dir.File("k.ifu"), file);
    EXPECT_EQ(Run({"/cfi", "/i", m_dir.File("k.ifu")}), 1);
    EXPECT_TRUE(Said("File content is corrupt."));
    EXPECT_EQ(Run({"/ftf", "/i", m_dir.File("sda"), "/o", m_dir.File("x.ifc")}), 0);
    EXPECT_TRUE(Said("Only files of type .IFU, .IFC and .EXE are supported."));
}

// A CD/DVD drive named by its device path is copied whole: as many 2048-byte
// sectors as its volume descriptor states, or none when it states no 2048-byte
// blocks.
TEST_F(CommandLineOperationsTest, DiscIntoIsoFile) {
    Bytes disc(400 * 2048);
    for (std::size_t i = 0; i < disc.size(); ++i) {
        disc[i] = static_cast<std::uint8_t>(i * 13 + i / 2048);
    }
    const std::size_t pvd = 16 * 2048;
    disc[pvd + 128] = 0x00;
    disc[pvd + 129] = 0x08; // logical block size 2048
    disc[pvd + 80] = 44;    // volume space size: 300 sectors
    disc[pvd + 81] = 1;
    disc[pvd + 82] = disc[pvd + 83] = 0;
    WriteWholeFile(m_dir.File("disc"), disc);
    m_system.AddDisk("sr0", m_dir.File("disc"));
    EXPECT_EQ(Run({"/dtf", "/i", "/dev/sr0", "/o", m_dir.File("disc.iso")}), 1);
    EXPECT_EQ(ReadWholeFile(m_dir.File("disc.iso")), Bytes(disc.begin(), disc.begin() + 300 * 2048));

    disc[pvd + 129] = 0x02; // 512-byte blocks: no size
    WriteWholeFile(m_dir.File("disc"), disc);
    EXPECT_EQ(Run({"/dtf", "/i", "/dev/sr0", "/o", m_dir.File("empty.iso")}), 1);
    EXPECT_TRUE(platform::PathExists(m_dir.File("empty.iso")));
    EXPECT_TRUE(ReadWholeFile(m_dir.File("empty.iso")).empty());
}

} // namespace
