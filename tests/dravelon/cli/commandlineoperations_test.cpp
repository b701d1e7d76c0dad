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
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/serviceerror.h"
#include "platform/testing/testdevicesystem.h"
#include "support/diskimage.h"
#include "support/fakeoperation.h"
#include "support/tempdir.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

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
        CommandLineOperations operations(m_ui, drives, m_settings, m_results);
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

    // The names in the test folder, to see that nothing was left behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir m_dir;
    platform::TestDeviceSystem m_system;
    CSettings m_settings;
    RecordingUi m_ui;
    std::ostringstream m_results;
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

// A read that fails, or is cancelled, leaves no new file; neither does one whose
// output is a self-extracting file while no stub program is at hand. An image of
// that name made before stays as it was: last night's image is not lost because
// tonight's read went wrong.
TEST_F(CommandLineOperationsTest, UnfinishedImagesLeaveThePreviousOne) {
    const std::string old = m_dir.File("old.ifc");
    ASSERT_EQ(Run({"/dtf", "/i", "/dev/sdc", "/o", old}), 1);
    const Bytes before = ReadWholeFile(old);
    const std::vector<std::string> entries = Entries();
    m_settings.ReadBadSectors = 0;
    m_system.Get("sda").unreadable = {1500};
    struct Case {
        const char* what;
        const char* drive;
        bool cancel;
        const char* said;
    } const cases[] = {
        {"read fails", "/dev/sda", false, "Failed to read"},
        {"cancelled", "/dev/sdb", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui.cancelPending = [&c] { return c.cancel; };
        for (const std::string& name :
             {std::string("new.ifc"), std::string("new.img"), std::string("old.ifc")}) {
            SCOPED_TRACE(name);
            m_ui.messages.clear();
            EXPECT_EQ(Run({"/dtf", "/i", c.drive, "/o", m_dir.File(name)}), 0);
            if (c.said != nullptr) {
                EXPECT_TRUE(Said(c.said));
            }
            EXPECT_EQ(ReadWholeFile(old), before);
            EXPECT_EQ(Entries(), entries) << "a file was left behind";
        }
    }
    m_ui.cancelPending = nullptr;

    m_ui.messages.clear();
    EXPECT_EQ(Run({"/dtf", "/i", "/dev/sdb", "/o", m_dir.File("self.exe")}), 0);
    EXPECT_TRUE(Said("does not carry a complete self-extracting program"));
    EXPECT_FALSE(platform::PathExists(m_dir.File("self.exe")));
}

// An image whose data no longer match their CRC-32 is no success: written to a
// disk it says the disk holds damaged data, converted it gives no new file
// (which would carry a fresh, matching CRC-32 and hide the damage) and keeps a
// file of that name as it was.
TEST_F(CommandLineOperationsTest, CorruptImageIsNotPassedOn) {
    const std::string image = m_dir.File("k.ifu");
    ASSERT_EQ(Run({"/dtf", "/i", "/dev/sda", "/o", image}), 1);
    Bytes file = ReadWholeFile(image);
    file[700 * 512 + 3] ^= 0x01;
    WriteWholeFile(image, file);

    m_ui.messages.clear();
    EXPECT_EQ(Run({"/ftd", "/i", image, "/o", "/dev/sdb"}), 0);
    EXPECT_TRUE(Said("File content is corrupt.\n/dev/sdb now holds the damaged data of the image file."));
    // The disk got what the image holds, damage and all.
    EXPECT_EQ(ReadWholeFile(m_dir.File("sdb")), Bytes(file.begin(), file.begin() + 2000 * 512));

    const std::string previous = m_dir.File("previous.ifc");
    WriteWholeFile(previous, Bytes(100, 7));
    for (const std::string& output : {m_dir.File("c.ifc"), m_dir.File("c.ifu"), previous}) {
        SCOPED_TRACE(output);
        m_ui.messages.clear();
        EXPECT_EQ(Run({"/ftf", "/i", image, "/o", output}), 0);
        EXPECT_TRUE(Said("File content is corrupt."));
        EXPECT_EQ(platform::PathExists(output), output == previous);
    }
    EXPECT_EQ(ReadWholeFile(previous), Bytes(100, 7));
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
    // Scripts tell the verdict by the one line on standard output.
    EXPECT_EQ(m_results.str(), "CORRUPT " + m_dir.File("k.ifu") + "\n");
    file[700 * 512] ^= 0x80;
    WriteWholeFile(m_dir.File("k.ifu"), file);
    m_results.str("");
    EXPECT_EQ(Run({"/cfi", "/i", m_dir.File("k.ifu")}), 1);
    EXPECT_EQ(m_results.str(), "OK " + m_dir.File("k.ifu") + "\n");
    // A check that does not run to its end has no verdict.
    m_results.str("");
    EXPECT_EQ(Run({"/cfi", "/i", m_dir.File("missing.ifu")}), 0);
    EXPECT_EQ(m_results.str(), "");
    EXPECT_EQ(Run({"/ftf", "/i", m_dir.File("sda"), "/o", m_dir.File("x.ifc")}), 0);
    EXPECT_TRUE(Said("Only files of type .IFU, .IFC and .EXE are supported."));
}

// An image with something between its data region and its sections (here
// far more than memory holds, in a sparse file) cannot have its description
// changed: a rewrite would have to keep that gap. It is refused, untouched.
TEST_F(CommandLineOperationsTest, DescriptionOfImageWithGapsIsRefused) {
    const std::string image = m_dir.File("g.ifu");
    ASSERT_EQ(Run({"/dtf", "/i", "/dev/sda", "/o", image}), 1);
    const Bytes whole = ReadWholeFile(image);
    const std::size_t dataEnd = 2000 * 512;
    for (const std::uint64_t gap : {std::uint64_t{1}, std::uint64_t{64} << 30}) {
        SCOPED_TRACE(gap);
        Bytes tail(whole.begin() + dataEnd, whole.end());
        // The sections' offsets in the trailer move by the gap.
        for (std::size_t field = 32; field < 80; field += 8) {
            std::uint8_t* at = tail.data() + tail.size() - 164 + field;
            std::uint64_t value = 0;
            for (int i = 0; i < 8; ++i) {
                value |= std::uint64_t{at[i]} << (8 * i);
            }
            value += gap;
            for (int i = 0; i < 8; ++i) {
                at[i] = static_cast<std::uint8_t>(value >> (8 * i));
            }
        }
        std::filesystem::remove(image);
        platform::File file;
        ASSERT_TRUE(file.Open(image, platform::File::WriteAccess, platform::File::Disposition::CreateAlways));
        ASSERT_TRUE(file.WriteAt(0, whole.data(), dataEnd));
        ASSERT_TRUE(file.WriteAt(dataEnd + gap, tail.data(), tail.size()));
        ASSERT_TRUE(file.Close());
        const auto size = std::filesystem::file_size(image);
        m_ui.messages.clear();
        EXPECT_EQ(Run({"/cfd", "/i", image, "/d", "changed"}), 0);
        EXPECT_TRUE(Said("the parts its trailer locates overlap or leave gaps."));
        EXPECT_EQ(std::filesystem::file_size(image), size);
    }
}

// Bytes the trailer reserves are given no meaning: a rewrite writes them as
// zeros rather than carrying along whatever a file held there.
TEST_F(CommandLineOperationsTest, RewriteZeroesReservedTrailerBytes) {
    const std::string image = m_dir.File("r.ifu");
    ASSERT_EQ(Run({"/dtf", "/i", "/dev/sda", "/o", image}), 1);
    Bytes file = ReadWholeFile(image);
    for (std::size_t i = 96; i < 160; ++i) {
        file[file.size() - 164 + i] = 0xA5;
    }
    WriteWholeFile(image, file);
    ASSERT_EQ(Run({"/cfd", "/i", image, "/d", "changed"}), 1);
    file = ReadWholeFile(image);
    EXPECT_EQ(Bytes(file.end() - 164 + 96, file.end() - 4), Bytes(64, 0));
}

// A pipe given as the image to read would block until something writes to
// it; a folder cannot be read as one: both are refused before they are opened.
TEST_F(CommandLineOperationsTest, InputThatIsNoFileIsRefused) {
    const std::string fifo = m_dir.File("pipe.ifc");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = m_dir.File("folder.ifu");
    std::filesystem::create_directory(folder);
    for (const std::string& input : {fifo, folder}) {
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"/cfi", "/i", input},
              std::vector<std::string>{"/ftf", "/i", input, "/o", m_dir.File("out.ifu")},
              std::vector<std::string>{"/ftd", "/i", input, "/o", "/dev/sdb"},
              std::vector<std::string>{"/cfd", "/i", input, "/d", "x"}}) {
            SCOPED_TRACE(arguments[0] + " " + input);
            m_ui.messages.clear();
            EXPECT_EQ(Run(arguments), 0);
            EXPECT_TRUE(Said(input + " is neither a file nor a disk drive"));
        }
    }
    EXPECT_FALSE(platform::PathExists(m_dir.File("out.ifu")));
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
