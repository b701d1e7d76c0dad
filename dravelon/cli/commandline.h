// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// True when a first program argument hands the command line to the command-line
// processor: it begins with "/" and holds no further "/" ("/ftf", "/FTD",
// "/xyz"). Anything else ("/dev/sdb", "image.ifc") is a path.
bool IsSwitchArgument(std::string_view argument);

// The operations of the command line, by switch.
enum class CommandOperation {
    ConvertImage,      // "/ftf"
    ReadDisk,          // "/dtf"
    WriteDisk,         // "/ftd"
    CheckImage,        // "/cfi"
    ChangeDescription, // "/cfd"
    EraseDisk,         // "/eds"
};

// The switch text of an operation ("/ftf").
const char* SwitchText(CommandOperation operation);

// One command line, taken apart.
struct CommandLine {
    CommandOperation operation = CommandOperation::CheckImage;
    std::string input;                       // "/i": a file, or a drive for "/dtf"
    std::string output;                      // "/o": a file, or a drive for "/ftd" and "/eds"
    std::optional<std::string> description;  // "/d"
    std::optional<std::string> settingsFile; // "/s"
    // "/v" (read the disk back after writing it and compare) or "/nv" (do
    // not); neither: the VerifyWriteDisk setting decides. When both are given,
    // the later one counts.
    std::optional<bool> verify;
};

// Takes the arguments (without the program name) apart. A switch is an argument
// equal to its text without regard to case; its value is the argument after it
// (empty when it is the last). The operation is the first of "/ftf", "/dtf",
// "/ftd", "/cfi", "/cfd", "/eds" that occurs anywhere, tested in that order.
// Returns nothing (show the help) when no operation occurs or a parameter the
// operation needs is missing; an empty input or output counts as missing, an
// empty description does not.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments);
