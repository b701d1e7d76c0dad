// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/commandline.h"

#include "dravelon/cli/driveargument.h"

#include <gtest/gtest.h>

namespace {

// Only a leading slash decides. A single slash counts, and so does an unknown word such as "/xyz".
// Arguments with a further slash count as paths, not switches. "--help" and the empty string are
// no switches.
TEST(CommandLineTest, WhatCountsAsASwitch) {
    struct Case {
        const char* argument;
        bool isSwitch;
    };
    const Case cases[] = {
        {"/ftf", true},    {"/FTD", true},      {"/xyz", true},
        {"/", true},       {"/dev/sdb", false}, {"image.ifc", false},
        {"--help", false}, {"", false},         {"/home/user/a.ifc", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSwitchArgument(c.argument), c.isSwitch) << c.argument;
    }
}

// The defaults describe a help case. runs is false, so no other field is compared. For description
// and settingsFile, an empty optional means the switch was absent, while an empty string means it
// was given empty.
struct ParseCase {
    std::vector<std::string> arguments;
    bool runs = false;
    CommandOperation operation = CommandOperation::CheckImage;
    std::string input = {};
    std::string output = {};
    std::optional<std::string> description = {};
    std::optional<std::string> settingsFile = {};
};

// A command line that shows the help.
ParseCase Help(std::vector<std::string> arguments) {
    // Help sets only the arguments, leaving runs false, so the parser must return nothing.
    ParseCase c;
    c.arguments = std::move(arguments);
    return c;
}

class CommandLineParseTest : public ::testing::TestWithParam<ParseCase> {};

// When runs is false, only the absence of a result is checked.
TEST_P(CommandLineParseTest, Parses) {
    const ParseCase& c = GetParam();
    const std::optional<CommandLine> line = ParseCommandLine(c.arguments);
    ASSERT_EQ(line.has_value(), c.runs);
    if (!line) {
        return;
    }
    EXPECT_EQ(line->operation, c.operation);
    EXPECT_EQ(line->input, c.input);
    EXPECT_EQ(line->output, c.output);
    EXPECT_EQ(line->description, c.description);
    EXPECT_EQ(line->settingsFile, c.settingsFile);
}

using Op = CommandOperation;
// kNone stands for a /d or /s that was not given.
const std::optional<std::string> kNone;

// physicaldrive02 and PhysicalDrive1 pass through as plain input or output text; drive names are
// not checked here. In the /eds ... /cfi case, /o's value is kept even though the check that wins
// does not use it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParseTest,
    ::testing::Values(
        // Switches without regard to case.
        ParseCase{{"/FTD", "/i", "x.ifc", "/o", "/dev/sdb"},
                  true,
                  Op::WriteDisk,
                  "x.ifc",
                  "/dev/sdb",
                  kNone,
                  kNone},
        ParseCase{{"/ftd", "/I", "x.ifc", "/O", "PhysicalDrive1"},
                  true,
                  Op::WriteDisk,
                  "x.ifc",
                  "PhysicalDrive1",
                  kNone,
                  kNone},
        // A required parameter missing: help.
        Help({"/ftd", "/o", "PhysicalDrive1"}), Help({"/ftf", "/i", "a.ifc"}), Help({"/eds"}),
        Help({"/cfd", "/i", "a.ifc"}),
        // No operation at all: help.
        Help({"/xyz"}), Help({"/i", "a.ifc"}),
        // An empty file name names nothing.
        Help({"/cfi", "/i"}), Help({"/cfi", "/i", ""}),
        // The operation may stand anywhere; the first found in the order of
        // testing wins.
        ParseCase{{"/i", "a.ifc", "/cfi"}, true, Op::CheckImage, "a.ifc", "", kNone, kNone},
        ParseCase{{"/eds", "/o", "/dev/sdc", "/cfi", "/i", "a.ifc"},
                  true,
                  Op::CheckImage,
                  "a.ifc",
                  "/dev/sdc",
                  kNone,
                  kNone},
        ParseCase{{"/dtf", "/i", "physicaldrive02", "/o", "d.ifu"},
                  true,
                  Op::ReadDisk,
                  "physicaldrive02",
                  "d.ifu",
                  kNone,
                  kNone},
        ParseCase{{"/dtf", "/i", "/dev/sdb", "/o", "d.exe", "/d", "My disk", "/s", "w.ssf"},
                  true,
                  Op::ReadDisk,
                  "/dev/sdb",
                  "d.exe",
                  std::string("My disk"),
                  std::string("w.ssf")},
        ParseCase{{"/ftf", "/i", "a.ifc", "/o", "b.exe", "/s", "w.ssf"},
                  true,
                  Op::ConvertImage,
                  "a.ifc",
                  "b.exe",
                  kNone,
                  std::string("w.ssf")},
        // A description may be empty, also when "/d" is the last argument.
        ParseCase{{"/cfd", "/i", "a.ifc", "/d", ""},
                  true,
                  Op::ChangeDescription,
                  "a.ifc",
                  "",
                  std::string(""),
                  kNone},
        ParseCase{
            {"/cfd", "/i", "a.ifc", "/d"}, true, Op::ChangeDescription, "a.ifc", "", std::string(""), kNone},
        ParseCase{{"/eds", "/o", "/dev/sdc"}, true, Op::EraseDisk, "", "/dev/sdc", kNone, kNone},
        // The first of a repeated switch counts.
        ParseCase{{"/cfi", "/i", "first.ifc", "/i", "second.ifc"},
                  true,
                  Op::CheckImage,
                  "first.ifc",
                  "",
                  kNone,
                  kNone}));

// A PhysicalDrive prefix in any letter case, followed by decimal digits alone, is a drive number.
// Leading zeros count, so "02" is 2. No digits, letters, a sign, or a value beyond what
// std::uint32_t holds makes the argument invalid. Paths under /dev/ are accepted as they stand, a
// partition such as mmcblk0p1 included. For invalid cases kind and number are never read.
TEST(DriveArgumentTest, Arguments) {
    using K = DriveArgument::Kind;
    struct Case {
        const char* text;
        bool valid;
        K kind;
        std::uint32_t number;
    };
    const Case cases[] = {
        {"PhysicalDrive0", true, K::PhysicalNumber, 0},
        {"physicaldrive02", true, K::PhysicalNumber, 2},
        {"PHYSICALDRIVE17", true, K::PhysicalNumber, 17},
        {"/dev/sdb", true, K::DevicePath, 0},
        {"/dev/mmcblk0p1", true, K::DevicePath, 0},
        {"PhysicalDrive", false, K::DevicePath, 0},
        {"PhysicalDriveX", false, K::DevicePath, 0}, // never a silent drive 0
        {"PhysicalDrive1a", false, K::DevicePath, 0},
        {"PhysicalDrive-1", false, K::DevicePath, 0},
        {"PhysicalDrive99999999999", false, K::DevicePath, 0},
        {"A:", false, K::DevicePath, 0},
        {"sdb", false, K::DevicePath, 0},
        {"", false, K::DevicePath, 0},
    };
    for (const Case& c : cases) {
        const std::optional<DriveArgument> parsed = ParseDriveArgument(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        if (!parsed) {
            continue;
        }
        EXPECT_EQ(parsed->kind, c.kind) << c.text;
        // text keeps the argument as written for both kinds.
        EXPECT_EQ(parsed->text, c.text);
        if (c.kind == K::PhysicalNumber) {
            EXPECT_EQ(parsed->number, c.number) << c.text;
        } else {
            EXPECT_EQ(parsed->path, c.text);
        }
    }
}

// "/v" and "/nv" choose whether a write is read back; without either the
// setting decides, and of both the later one counts.
TEST(CommandLineTest, VerifyChoice) {
    // Each tail is inserted right after /ftd, ahead of /i. Input and output still come out right,
    // so /v and /nv take no value and are read in any letter case.
    struct Case {
        std::vector<std::string> tail;
        std::optional<bool> verify;
    };
    const Case cases[] = {
        {{}, std::nullopt}, {{"/v"}, true}, {{"/NV"}, false}, {{"/v", "/nv"}, false}, {{"/nv", "/V"}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"/ftd", "/i", "raspios.img.xz", "/o", "/dev/sdb"};
        arguments.insert(arguments.begin() + 1, c.tail.begin(), c.tail.end());
        const std::optional<CommandLine> line = ParseCommandLine(arguments);
        ASSERT_TRUE(line);
        // The tail's size identifies the failing case.
        EXPECT_EQ(line->verify, c.verify) << c.tail.size();
        EXPECT_EQ(line->input, "raspios.img.xz");
        EXPECT_EQ(line->output, "/dev/sdb");
    }
}

} // namespace
