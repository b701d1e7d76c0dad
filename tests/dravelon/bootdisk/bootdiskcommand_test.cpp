// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/bootdisk/bootdiskcommand.h"

#include "core/bootdisk/scriptedui.h"
#include "core/bootdisk/stickfixture.h"
#include "core/fat/fatview.h"
#include "core/settings/settings.h"
#include "dravelon/bootdisk/bootdiskarguments.h"

#include <gtest/gtest.h>

namespace {

// Both calls give --boot-disk themselves, unlike the fixture below. The first gives every option,
// in an order that puts --files and --size late. "32" becomes FatKind::Fat32 and "100" becomes
// sizeMib 100. The second gives only the drive and the folder, so sizeMib, fat, yes and anyBus all
// test false.
TEST(BootDiskArguments, ReadsEveryOptionInAnyOrder) {
    std::string problem;
    const auto parsed = ParseBootDiskArguments(
        {"--boot-disk", "/dev/sdb", "--any-bus", "--fat", "32", "--files", "/f", "--yes", "--size", "100"},
        problem);
    // Streaming the problem text makes a failed parse show the parser's own message.
    ASSERT_TRUE(parsed) << problem;
    EXPECT_EQ(parsed->device, "/dev/sdb");
    EXPECT_EQ(parsed->folder, "/f");
    EXPECT_EQ(parsed->sizeMib, 100u);
    EXPECT_EQ(parsed->fat, FatKind::Fat32);
    EXPECT_TRUE(parsed->yes);
    EXPECT_TRUE(parsed->anyBus);

    const auto plain = ParseBootDiskArguments({"--boot-disk", "PhysicalDrive1", "--files", "dos"}, problem);
    ASSERT_TRUE(plain) << problem;
    EXPECT_FALSE(plain->sizeMib);
    EXPECT_FALSE(plain->fat);
    EXPECT_FALSE(plain->yes);
    EXPECT_FALSE(plain->anyBus);
}

// Each case must return nothing and set the exact problem text. Options that take a value fail
// when it is missing or when another option stands in its place ("--boot-disk --files f"). A
// --files that is absent gets the same message as one left without a value. Sizes of zero, with a
// unit suffix, or negative are refused, as are an unknown FAT width and any unknown option.
TEST(BootDiskArguments, RefusesWhatIsMissingOrWrong) {
    struct Case {
        std::vector<std::string> arguments;
        const char* problem;
    };
    const Case cases[] = {
        {{"--boot-disk"}, "--boot-disk needs a value."},
        {{"--boot-disk", "--files", "f"}, "--boot-disk needs a value."},
        {{"--boot-disk", "/dev/sdb"}, "--files needs a value."},
        {{"--boot-disk", "/dev/sdb", "--files"}, "--files needs a value."},
        {{"--boot-disk", "/dev/sdb", "--files", "f", "--size", "0"}, "0 is not a valid value for --size."},
        {{"--boot-disk", "/dev/sdb", "--files", "f", "--size", "12MB"},
         "12MB is not a valid value for --size."},
        {{"--boot-disk", "/dev/sdb", "--files", "f", "--size", "-5"}, "-5 is not a valid value for --size."},
        {{"--boot-disk", "/dev/sdb", "--files", "f", "--fat", "24"}, "24 is not a valid value for --fat."},
        {{"--boot-disk", "/dev/sdb", "--files", "f", "--force"}, "Unknown option --force."},
    };
    for (const Case& c : cases) {
        // A fresh string per case keeps one case's message from passing for another's.
        std::string problem;
        EXPECT_FALSE(ParseBootDiskArguments(c.arguments, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

// StickFixture supplies m_system, AddStick, BootFolder and File. The stick "sdb" has 40960
// sectors: 40960 × 512 bytes is 20 MiB. m_files holds the folder path that BootFolder returns,
// which every test passes to --files.
class BootDiskCommandTest : public testing::Test, protected StickFixture {
protected:
    BootDiskCommandTest() {
        AddStick("sdb", 40960, 64); // 20 MiB
        m_files = BootFolder("dos", {"IO.SYS", "MSDOS.SYS", "COMMAND.COM"}, {20000, 10, 30000});
    }

    // Each test lists only the drive and what follows, because the option name is put in front
    // here. RunBootDiskCommand returns 1 on success and 0 on any refusal, a "no" or a bad
    // argument.
    int Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "--boot-disk");
        return RunBootDiskCommand(arguments, m_settings, m_ui, m_system);
    }

    CSettings m_settings;
    ScriptedUi m_ui;
    std::string m_files;
};

// With no --size or --fat the partition runs from sector 32 to the stick's end. That is 40960 − 32
// = 40928 sectors, and 40928 × 512 bytes is 19.98 MiB, the figure in the first question. Above 16
// MiB the wizard's default is FAT16. ScriptedUi answers both questions, so the run succeeds.
TEST_F(BootDiskCommandTest, DefaultsAreTheWizardsAndSuccessExitsWith1) {
    EXPECT_EQ(Run({"/dev/sdb", "--files", m_files}), 1) << m_ui.LastMessage();
    EXPECT_EQ(m_ui.LastMessage(), "Boot disk was successfully created using MS-DOS boot files!");
    // Checking the count first keeps questions[0] from indexing an empty vector.
    ASSERT_EQ(m_ui.questions.size(), 2u);
    // The whole drive, FAT16 from 16 MiB on.
    EXPECT_EQ(
        m_ui.questions[0],
        "The partition size will become 19.98 MB due to cylinder boundaries.\nDo you want to continue?");
    // The 32 passed to FatView matches the 32 sectors missing from TotalSectors below.
    const FatView v(File("sdb"), 32);
    EXPECT_EQ(v.Bits(), 16u);
    EXPECT_EQ(v.TotalSectors(), 80u * 512 - 32);
}

// PhysicalDrive0 reaches the stick just as /dev/sdb does. --size 17 gives 17 × 2048 = 34816
// sectors, less the 32 before the partition: 34784. FAT12 tops out at 16 MB, so a middle question
// offers FAT16, and answering yes makes the volume FAT16.
TEST_F(BootDiskCommandTest, SizeAndFileSystemFromTheArguments) {
    m_ui.answers = {true, true, true}; // the rounding, FAT12 -> FAT16, the destruction
    EXPECT_EQ(Run({"PhysicalDrive0", "--files", m_files, "--size", "17", "--fat", "12"}), 1)
        << m_ui.LastMessage();
    ASSERT_EQ(m_ui.questions.size(), 3u);
    EXPECT_EQ(m_ui.questions[1],
              "Maximum partition size for FAT12 is 16MB.\nDo you want to use FAT16 instead?");
    const FatView v(File("sdb"), 32);
    EXPECT_EQ(v.Bits(), 16u);
    EXPECT_EQ(v.TotalSectors(), 68u * 512 - 32);
}

// The first round refuses the first question. The second round accepts the first and refuses the
// second. Either way the run exits with 0 and the stick receives no write.
TEST_F(BootDiskCommandTest, NoToAQuestionExitsWith0AndWritesNothing) {
    m_ui.answerWhenUnscripted = false;
    EXPECT_EQ(Run({"/dev/sdb", "--files", m_files}), 0);
    EXPECT_EQ(m_system.Get("sdb").writes, 0);
    m_ui.answers = {true, false};
    EXPECT_EQ(Run({"/dev/sdb", "--files", m_files}), 0);
    EXPECT_EQ(m_system.Get("sdb").writes, 0);
}

// With answerWhenUnscripted false, any question that reached the UI would fail the run. With --yes
// none does. Each question shows up as a message instead, with the note that --yes answered it.
TEST_F(BootDiskCommandTest, YesAnswersEveryQuestionAndSaysSo) {
    m_ui.answerWhenUnscripted = false;
    EXPECT_EQ(Run({"/dev/sdb", "--files", m_files, "--yes"}), 1) << m_ui.LastMessage();
    EXPECT_TRUE(m_ui.questions.empty());
    ASSERT_GE(m_ui.messages.size(), 3u);
    EXPECT_EQ(m_ui.messages[0], "The partition size will become 19.98 MB due to cylinder boundaries.\nDo you "
                                "want to continue?\nAnswered Yes (--yes).");
}

// "sda" is built from the same file as the stick but reports a SATA bus. "sdb1" is a partition of
// the stick. Each case must exit with 0 before any question is asked.
TEST_F(BootDiskCommandTest, DrivesItRefuses) {
    m_system.AddDisk("sda", File("sdb")).facts.bus = "SATA";
    m_system.AddPartition("sdb", "sdb1", 32, 1000);
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"/dev/sda", "--files", m_files},
         "/dev/sda is not on a USB bus. Name it together with --any-bus to make it bootable all the same."},
        {{"/dev/sdb1", "--files", m_files, "--any-bus"},
         "/dev/sdb1 is a partition. Boot disks are made on whole drives (such as /dev/sdb)."},
        {{"/dev/sdz", "--files", m_files}, "The disk drive /dev/sdz was not found on the system."},
        {{"PhysicalDrive7", "--files", m_files},
         "The disk drive PhysicalDrive7 was not found on the system."},
        {{"sdb", "--files", m_files}, "sdb does not name a disk drive."},
    };
    for (const Case& c : cases) {
        m_ui.messages.clear();
        EXPECT_EQ(Run(c.arguments), 0) << c.arguments[0];
        ASSERT_FALSE(m_ui.messages.empty()) << c.arguments[0];
        // Only the start of each message is compared with the expected text.
        EXPECT_EQ(m_ui.messages[0].substr(0, c.message.size()), c.message);
        EXPECT_TRUE(m_ui.questions.empty());
    }
    // The sum is zero only if no refused case opened either drive for writing.
    EXPECT_EQ(m_system.Get("sda").writeOpens + m_system.Get("sdb").writeOpens, 0);

    // A drive listed in systemPaths stays refused even with --any-bus.
    m_system.systemPaths = {"/dev/sda"};
    m_ui.messages.clear();
    EXPECT_EQ(Run({"/dev/sda", "--files", m_files, "--any-bus"}), 0);
    EXPECT_EQ(m_ui.LastMessage().substr(0, 40), "For security reasons /dev/sda is not all");
    EXPECT_TRUE(m_ui.questions.empty());

    // With PhysicalDrives at 0 even the USB stick is refused, and the message names the setting.
    m_settings.PhysicalDrives = 0;
    EXPECT_EQ(Run({"/dev/sdb", "--files", m_files}), 0);
    EXPECT_EQ(m_ui.LastMessage(),
              "You need to activate the display of physical disk drives in the settings to "
              "run the Boot Disk Wizard.");
}

// A bus other than USB is accepted once --any-bus is given.
TEST_F(BootDiskCommandTest, AnyBusAcceptsANamedDriveOnAnotherBus) {
    m_system.Get("sdb").facts.bus = "Virtual";
    EXPECT_EQ(Run({"/dev/sdb", "--files", m_files, "--any-bus"}), 1) << m_ui.LastMessage();
}

// "8" is no valid FAT width. The single message starts with the 34 characters of the problem and
// its newline, then carries the usage line. The drive is never opened.
TEST_F(BootDiskCommandTest, WrongArgumentsShowTheProblemAndTheHelp) {
    EXPECT_EQ(Run({"/dev/sdb", "--fat", "8", "--files", m_files}), 0);
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].substr(0, 34), "8 is not a valid value for --fat.\n");
    EXPECT_NE(m_ui.messages[0].find("--boot-disk <drive> --files <folder>"), std::string::npos);
    EXPECT_EQ(m_system.Get("sdb").opens, 0);
}

} // namespace
