// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/legacy/legacytrailer.h"

#include <limits>

namespace {

constexpr std::string_view kVersionTag = "[FileVersion ";
constexpr std::string_view kDescriptionTag = "[Description ";
constexpr std::string_view kSectorsTag = "[SectorsPerTrack ";
constexpr std::string_view kTracksTag = "[Tracks ";
constexpr std::string_view kFreeBytesTag = "[FreeBytes ";
// The byte that ends the description; a description without it stays empty.
constexpr char kDescriptionEnd = '\x01';

// The decimal number at `pos`; no value without a digit or when it overflows.
std::optional<std::uint64_t> DecimalAt(std::string_view text, std::size_t pos) {
    std::uint64_t value = 0;
    std::size_t i = pos;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // value*10 + digit passes the maximum exactly when value > (max - digit)/10, so the test
        // rejects an overflow before it happens.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    // No digit at pos at all, e.g. a tag followed by a letter.
    if (i == pos) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint32_t> Decimal32At(std::string_view text, std::size_t pos) {
    const std::optional<std::uint64_t> value = DecimalAt(text, pos);
    // Values that fit 64 bits but not 32 are rejected, not cut down.
    if (!value || *value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

} // namespace

std::optional<LegacyTrailer> ParseLegacyTrailer(std::string_view text) {
    // The trailer must begin exactly with the version tag.
    if (!text.starts_with(kVersionTag)) {
        return std::nullopt;
    }
    LegacyTrailer trailer;
    const std::optional<std::uint32_t> version = Decimal32At(text, kVersionTag.size());
    if (!version || *version < kLegacyMinimumVersion) {
        return std::nullopt;
    }
    trailer.FileVersion = *version;

    // Where the next search starts: a missing tag leaves it where it was.
    std::size_t from = 0;
    // The search starts at the description tag's own position, not after its text.
    if (const std::size_t at = text.find(kDescriptionTag, from); at != std::string_view::npos) {
        from = at;
        const std::size_t start = at + kDescriptionTag.size();
        if (const std::size_t end = text.find(kDescriptionEnd, start); end != std::string_view::npos) {
            trailer.Description = std::string(text.substr(start, end - start));
        }
    }
    if (const std::size_t at = text.find(kSectorsTag, from); at != std::string_view::npos) {
        from = at;
        // A tag with no valid number leaves the field empty, just like a missing tag, which Load
        // treats as no geometry.
        trailer.SectorsPerTrack = Decimal32At(text, at + kSectorsTag.size());
    }
    if (const std::size_t at = text.find(kTracksTag, from); at != std::string_view::npos) {
        from = at;
        trailer.Tracks = Decimal32At(text, at + kTracksTag.size());
    }
    if (const std::size_t at = text.find(kFreeBytesTag, from); at != std::string_view::npos) {
        // FreeBytes keeps 64 bits, and as the last tag it does not move from.
        trailer.FreeBytes = DecimalAt(text, at + kFreeBytesTag.size());
    }
    return trailer;
}
