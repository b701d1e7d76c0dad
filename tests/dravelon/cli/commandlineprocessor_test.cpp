// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/commandlineprocessor.h"

#include "dravelon/cli/operationhandlers.h"
#include "support/fakeoperation.h"

#include <gtest/gtest.h>

namespace {

// Handlers that record how they were called and report `completed`.
class RecordingHandlers : public OperationHandlers {
public:
    // Return value of every handler, so one test can drive both the completed and the failed path;
    // RunLine overwrites it before each run.
    bool completed = true;
    // One entry per handler call, an operation tag followed by the paths as given, so tests can
    // check that exactly one operation ran and which one.
    std::vector<std::string> calls;
    // Last drive handed to ReadDisk, WriteDisk or EraseDisk, kept parsed so tests can check its
    // kind, path and number and not only its text.
    std::optional<DriveArgument> drive;
    std::optional<std::string> settingsFile;
    std::string description;
    // Stays nullopt unless WriteDisk runs; WriteDisk copies the processor's choice as it is, so
    // nullopt there means no verify switch was given.
    std::optional<bool> verify;

    bool ConvertImage(const std::string& input, const std::string& output,
                      const std::optional<std::string>& settings) override {
        calls.push_back("ftf " + input + " " + output);
        settingsFile = settings;
        return completed;
    }
    bool ReadDisk(const DriveArgument& from, const std::string& output, const std::string& text,
                  const std::optional<std::string>& settings) override {
        calls.push_back("dtf " + from.text + " " + output);
        drive = from;
        description = text;
        settingsFile = settings;
        return completed;
    }
    bool WriteDisk(const std::string& input, const DriveArgument& to,
                   std::optional<bool> verifying) override {
        calls.push_back("ftd " + input + " " + to.text);
        drive = to;
        verify = verifying;
        return completed;
    }
    bool CheckImage(const std::string& input) override {
        calls.push_back("cfi " + input);
        return completed;
    }
    bool ChangeDescription(const std::string& input, const std::string& text) override {
        calls.push_back("cfd " + input);
        description = text;
        return completed;
    }
    bool EraseDisk(const DriveArgument& what) override {
        calls.push_back("eds " + what.text);
        drive = what;
        return completed;
    }
};

// Holds handlers and UI by value so each run starts with empty records; RunLine fills it in place
// because the processor keeps references to both members.
struct Outcome {
    int exitCode;
    RecordingHandlers handlers;
    RecordingUi ui;
};

void RunLine(Outcome& outcome, const std::vector<std::string>& arguments, bool completed = true) {
    outcome.handlers.completed = completed;
    // The processor is built for a single run over references into outcome, which outlives it
    // because the processor is a local of this function.
    CommandLineProcessor processor(outcome.ui, outcome.handlers);
    outcome.exitCode = processor.Run(arguments);
}

TEST(CommandLineProcessorTest, ExitCodeFollowsTheOperation) {
    const std::vector<std::vector<std::string>> lines = {
        {"/ftf", "/i", "a.ifc", "/o", "b.ifu"},    {"/dtf", "/i", "/dev/sdb", "/o", "d.ifc"},
        {"/ftd", "/i", "x.ifc", "/o", "/dev/sdb"}, {"/cfi", "/i", "bad.ifc"},
        {"/cfd", "/i", "a.ifc", "/d", "New"},      {"/eds", "/o", "PhysicalDrive1"},
    };
    for (const auto& line : lines) {
        for (bool completed : {true, false}) {
            Outcome outcome;
            RunLine(outcome, line, completed);
            // Exit code 1 means the operation completed and 0 that it failed; line[0] names the
            // failing line in the test output.
            EXPECT_EQ(outcome.exitCode, completed ? 1 : 0) << line[0];
            EXPECT_EQ(outcome.handlers.calls.size(), 1u) << line[0];
            // The processor itself prints nothing for either outcome.
            EXPECT_TRUE(outcome.ui.messages.empty());
        }
    }
}

TEST(CommandLineProcessorTest, HelpEndsWithZeroAndRunsNothing) {
    // An unknown switch, /ftd without /i, /cfd without /d, and a bare slash: each shows the usage
    // text once, runs no handler and exits with 0.
    const std::vector<std::vector<std::string>> lines = {
        {"/xyz"},
        {"/ftd", "/o", "PhysicalDrive1"},
        {"/cfd", "/i", "a.ifc"},
        {"/"},
    };
    for (const auto& line : lines) {
        Outcome outcome;
        RunLine(outcome, line);
        EXPECT_EQ(outcome.exitCode, 0) << line[0];
        EXPECT_TRUE(outcome.handlers.calls.empty());
        ASSERT_EQ(outcome.ui.messages.size(), 1u);
        // The usage text must list the /ftd form and explain the exit code of 1, whatever went
        // wrong with the line.
        EXPECT_NE(outcome.ui.messages[0].find("/ftd /i <infile> /o <outdrive>"), std::string::npos);
        EXPECT_NE(outcome.ui.messages[0].find("exit code of 1"), std::string::npos);
    }
}

TEST(CommandLineProcessorTest, DrivesAreHandedOverParsed) {
    Outcome upper;
    // The switch matches regardless of case, and the drive arrives as a DevicePath that keeps the
    // path text.
    RunLine(upper, {"/FTD", "/i", "x.ifc", "/o", "/dev/sdb"});
    EXPECT_EQ(upper.handlers.calls, std::vector<std::string>{"ftd x.ifc /dev/sdb"});
    ASSERT_TRUE(upper.handlers.drive);
    EXPECT_EQ(upper.handlers.drive->kind, DriveArgument::Kind::DevicePath);
    EXPECT_EQ(upper.handlers.drive->path, "/dev/sdb");

    Outcome physical;
    // For /dtf the drive is the /i argument; "physicaldrive02" matches in lower case and the
    // leading zero drops out, giving number 2. Without /s, settingsFile stays empty.
    RunLine(physical, {"/dtf", "/i", "physicaldrive02", "/o", "d.ifu", "/d", "Backup"});
    ASSERT_TRUE(physical.handlers.drive);
    EXPECT_EQ(physical.handlers.drive->kind, DriveArgument::Kind::PhysicalNumber);
    EXPECT_EQ(physical.handlers.drive->number, 2u);
    EXPECT_EQ(physical.handlers.description, "Backup");
    EXPECT_FALSE(physical.handlers.settingsFile);

    Outcome erase;
    RunLine(erase, {"/eds", "/o", "PhysicalDrive3"});
    ASSERT_TRUE(erase.handlers.drive);
    EXPECT_EQ(erase.handlers.drive->number, 3u);
}

TEST(CommandLineProcessorTest, VerifyChoiceIsHandedOver) {
    Outcome chosen;
    // /nv hands over an explicit false; without it the handler gets nullopt, not true.
    RunLine(chosen, {"/ftd", "/i", "x.img.xz", "/o", "/dev/sdb", "/nv"});
    EXPECT_EQ(chosen.handlers.verify, false);
    Outcome settings;
    RunLine(settings, {"/ftd", "/i", "x.img.xz", "/o", "/dev/sdb"});
    EXPECT_EQ(settings.handlers.verify, std::nullopt);
}

TEST(CommandLineProcessorTest, AnArgumentThatNamesNoDriveIsRefused) {
    // A physical drive name with no number, a drive letter, and a device name without /dev/: each
    // is refused with one message before any handler runs, exiting with 0 as a failure does.
    const std::vector<std::vector<std::string>> lines = {
        {"/dtf", "/i", "PhysicalDriveX", "/o", "d.ifu"},
        {"/ftd", "/i", "x.ifc", "/o", "a:"},
        {"/eds", "/o", "sdb"},
    };
    for (const auto& line : lines) {
        Outcome outcome;
        RunLine(outcome, line);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(outcome.handlers.calls.empty()) << line[0];
        ASSERT_EQ(outcome.ui.messages.size(), 1u);
        EXPECT_NE(outcome.ui.messages[0].find("does not name a disk drive"), std::string::npos);
    }
}

TEST(CommandLineProcessorTest, SettingsFileAndDescriptionReachTheirOperations) {
    Outcome convert;
    RunLine(convert, {"/ftf", "/i", "a.ifc", "/o", "b.exe", "/s", "wizard.ssf"});
    EXPECT_EQ(convert.handlers.settingsFile, std::optional<std::string>("wizard.ssf"));

    Outcome describe;
    // A /d with no value still counts as given: the operation runs with an empty description and
    // exits with 1, unlike the missing /d in the help test.
    RunLine(describe, {"/cfd", "/i", "a.ifc", "/d"});
    EXPECT_EQ(describe.exitCode, 1);
    EXPECT_EQ(describe.handlers.description, "");
}

// The placeholder operations must never claim success.
} // namespace
