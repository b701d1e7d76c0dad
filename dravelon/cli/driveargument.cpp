// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/driveargument.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {
constexpr std::string_view kPhysicalDrive = "PhysicalDrive";
} // namespace

std::optional<DriveArgument> ParseDriveArgument(std::string_view text) {
    DriveArgument drive;
    drive.text = std::string(text);
    // The prefix is compared character by character without regard to case, so "physicaldrive2"
    // and "PHYSICALDRIVE2" both qualify. The casts to unsigned char keep tolower defined for bytes
    // above 127.
    const bool physical =
        text.size() >= kPhysicalDrive.size() &&
        std::equal(kPhysicalDrive.begin(), kPhysicalDrive.end(), text.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    if (physical) {
        const std::string_view digits = text.substr(kPhysicalDrive.size());
        // "PhysicalDrive" alone, or "PhysicalDrive1a", is refused outright instead of being read
        // as a partial number. "PhysicalDrive07" parses to number 7.
        if (digits.empty() ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), drive.number);
        if (result.ec != std::errc()) {
            return std::nullopt; // more than 32 bits
        }
        drive.kind = DriveArgument::Kind::PhysicalNumber;
        return drive;
    }
    // Any other text must start with '/', so a bare name such as "sdb" is refused. An accepted
    // path is kept exactly as given, for the lookup.
    if (!text.starts_with('/')) {
        return std::nullopt;
    }
    drive.kind = DriveArgument::Kind::DevicePath;
    drive.path = std::string(text);
    return drive;
}
