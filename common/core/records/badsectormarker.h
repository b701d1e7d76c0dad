// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

// A sector that could not be read is stored as these 22 characters followed by
// zeros. Readers of image data test the first 22 bytes of each sector.
inline constexpr std::string_view kBadSectorMarker = "BAD SECTOR DUMMY BLOCK";

// Fills `block` with the marker followed by zeros.
inline void FillBadSectorMarker(std::span<std::uint8_t> block) {
    std::fill(block.begin(), block.end(), std::uint8_t{0});
    std::copy_n(kBadSectorMarker.begin(), std::min(kBadSectorMarker.size(), block.size()), block.begin());
}

// True when `sector` begins with the marker.
inline bool IsBadSectorMarker(std::span<const std::uint8_t> sector) {
    return sector.size() >= kBadSectorMarker.size() &&
           std::equal(kBadSectorMarker.begin(), kBadSectorMarker.end(), sector.begin());
}
