// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text trailer every Plinthor floppy file ends with: its format version,
// the user's description and the floppy's geometry and free space, as tags
// "[Name value". Tags are looked for one after another, each from where the
// previous one was found, so a later tag is never taken from inside an earlier
// tag's value.
inline constexpr std::size_t kLegacyTrailerSize = 1024;
// Plinthor 2.x writes version 3; older files keep their facts elsewhere.
inline constexpr std::uint32_t kLegacyMinimumVersion = 3;

struct LegacyTrailer {
    std::uint32_t FileVersion = 0;
    // Up to the first 0x01 byte after the tag; empty when there is none.
    std::string Description;
    std::optional<std::uint32_t> SectorsPerTrack;
    std::optional<std::uint32_t> Tracks; // per side
    std::optional<std::uint64_t> FreeBytes;
};

// The trailer's facts; no value when it does not start with the version tag or
// its version is older than kLegacyMinimumVersion.
std::optional<LegacyTrailer> ParseLegacyTrailer(std::string_view text);
