// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/bootdisk/bootdiskarguments.h"

#include "core/frontend/uitext.h"
#include "dravelon/bootdisk/bootdiskcommandmessages.h"
#include "dravelon/cli/climessages.h"

#include <charconv>

namespace {

// The whole text must be decimal digits giving a value above zero; "0", "", "12MB", "-5", "+5" and
// values too large for 64 bits all give nothing.
std::optional<std::uint64_t> ParseMib(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) {
        return std::nullopt;
    }
    return value;
}

// Only the exact texts "12", "16" and "32" are accepted; "FAT32" or "032" give nothing.
std::optional<FatKind> ParseFat(const std::string& text) {
    if (text == "12") {
        return FatKind::Fat12;
    }
    if (text == "16") {
        return FatKind::Fat16;
    }
    if (text == "32") {
        return FatKind::Fat32;
    }
    return std::nullopt;
}

} // namespace

std::optional<BootDiskArguments> ParseBootDiskArguments(const std::vector<std::string>& arguments,
                                                        std::string& problem) {
    BootDiskArguments parsed;
    // arguments[0] is "--boot-disk" itself; a DEVICE that is missing or looks like an option, as
    // in "--boot-disk --files x", reports that "--boot-disk" needs a value.
    if (arguments.size() < 2 || arguments[1].starts_with("--")) {
        problem = UiTextNumber(kMsgOptionNeedsValue, "--boot-disk");
        return std::nullopt;
    }
    parsed.device = arguments[1];
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--yes") {
            parsed.yes = true;
            continue;
        }
        if (option == "--any-bus") {
            parsed.anyBus = true;
            continue;
        }
        // The three options below take the next argument as their value whatever it looks like, so
        // "--files --yes" makes the folder "--yes"; a repeated option keeps its last value.
        if (option != "--files" && option != "--size" && option != "--fat") {
            problem = UiTextNumber(kMsgUnknownOption, option);
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            problem = UiTextNumber(kMsgOptionNeedsValue, option);
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        if (option == "--files") {
            parsed.folder = value;
        } else if (option == "--size") {
            parsed.sizeMib = ParseMib(value);
            if (!parsed.sizeMib) {
                problem = UiTextNumber(kMsgInvalidOptionValue, value, option);
                return std::nullopt;
            }
        } else {
            parsed.fat = ParseFat(value);
            if (!parsed.fat) {
                problem = UiTextNumber(kMsgInvalidOptionValue, value, option);
                return std::nullopt;
            }
        }
    }
    // Checked after the loop so "--files" may come anywhere; an empty value counts as missing.
    if (parsed.folder.empty()) {
        problem = UiTextNumber(kMsgOptionNeedsValue, "--files");
        return std::nullopt;
    }
    return parsed;
}
