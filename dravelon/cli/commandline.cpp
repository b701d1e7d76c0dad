// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/commandline.h"

#include <algorithm>
#include <cctype>

namespace {

// Equal length, then equal letter by letter after tolower: "/FTF" equals "/ftf". The unsigned char
// cast keeps bytes above 127 from reaching tolower as negative values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The index of the first argument equal to `text`, if any.
std::optional<std::size_t> FindSwitch(const std::vector<std::string>& arguments, std::string_view text) {
    // The first match wins: for "/i a /i b" the value of "/i" is "a".
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (EqualsIgnoringCase(arguments[i], text)) {
            return i;
        }
    }
    return std::nullopt;
}

// The index of the last argument equal to `text`, if any.
std::optional<std::size_t> FindLastSwitch(const std::vector<std::string>& arguments, std::string_view text) {
    // `i-- > 0` tests before it decrements, so the loop visits size-1 down to 0 and stops there
    // without wrapping around.
    for (std::size_t i = arguments.size(); i-- > 0;) {
        if (EqualsIgnoringCase(arguments[i], text)) {
            return i;
        }
    }
    return std::nullopt;
}

// The value of a switch: the argument after it, empty when it is the last.
std::optional<std::string> SwitchValue(const std::vector<std::string>& arguments, std::string_view text) {
    const std::optional<std::size_t> index = FindSwitch(arguments, text);
    if (!index) {
        return std::nullopt;
    }
    // For ["/i"] the value is "" and for ["/i", "x.img"] it is "x.img". The following argument is
    // taken even when it is a switch itself: ["/i", "/o"] gives "/o".
    return *index + 1 < arguments.size() ? arguments[*index + 1] : std::string();
}

// Which parameters an operation needs; ParseCommandLine refuses a line that lacks any of them.
struct OperationRule {
    CommandOperation operation;
    bool needsInput;
    bool needsOutput;
    bool needsDescription;
};

// In the order the operations are looked for.
constexpr OperationRule kRules[] = {
    {CommandOperation::ConvertImage, true, true, false},
    {CommandOperation::ReadDisk, true, true, false},
    {CommandOperation::WriteDisk, true, true, false},
    {CommandOperation::CheckImage, true, false, false},
    {CommandOperation::ChangeDescription, true, false, true},
    {CommandOperation::EraseDisk, false, true, false},
};

} // namespace

bool IsSwitchArgument(std::string_view argument) {
    // "/ftf" is a switch. "/dev/sdb" is not, since a second "/" appears at index 4. A lone "/"
    // counts as a switch, because the search starts after the first character.
    return argument.starts_with('/') && argument.find('/', 1) == std::string_view::npos;
}

const char* SwitchText(CommandOperation operation) {
    switch (operation) {
    case CommandOperation::ConvertImage:
        return "/ftf";
    case CommandOperation::ReadDisk:
        return "/dtf";
    case CommandOperation::WriteDisk:
        return "/ftd";
    case CommandOperation::CheckImage:
        return "/cfi";
    case CommandOperation::ChangeDescription:
        return "/cfd";
    case CommandOperation::EraseDisk:
        return "/eds";
    }
    // Reached only for a value outside the enumerators listed above.
    return "";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments) {
    const OperationRule* rule = nullptr;
    // The order of kRules decides, not the order of the arguments: "/eds /ftf" gives ConvertImage,
    // since it is tested first.
    for (const OperationRule& candidate : kRules) {
        if (FindSwitch(arguments, SwitchText(candidate.operation))) {
            rule = &candidate;
            break;
        }
    }
    if (!rule) {
        return std::nullopt;
    }

    CommandLine line;
    line.operation = rule->operation;
    line.settingsFile = SwitchValue(arguments, "/s");
    line.description = SwitchValue(arguments, "/d");
    // A missing "/i" and a "/i" with no value both give "", so both fail the needs check below.
    line.input = SwitchValue(arguments, "/i").value_or(std::string());
    line.output = SwitchValue(arguments, "/o").value_or(std::string());
    const std::optional<std::size_t> verify = FindLastSwitch(arguments, "/v");
    const std::optional<std::size_t> noVerify = FindLastSwitch(arguments, "/nv");
    // The later of the two counts: "/v /nv" gives false, and "/nv /v" gives true. With only one
    // present, verify is true just when it is "/v"; with neither, it stays empty.
    if (verify && noVerify) {
        line.verify = *verify > *noVerify;
    } else if (verify || noVerify) {
        line.verify = verify.has_value();
    }

    // An empty file or drive name cannot name anything: show how it is done.
    if ((rule->needsInput && line.input.empty()) || (rule->needsOutput && line.output.empty()) ||
        (rule->needsDescription && !line.description)) {
        return std::nullopt;
    }
    return line;
}
