// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The document an author publishes at a self-extracting image file's
// information address: lines of key=value text that name the latest version of
// the file and what to show to users of older versions.

// At most this many bytes of the document are read; the rest is never seen.
inline constexpr std::size_t kUpdateDocumentLimit = 102400;

// The keys of the document (compared without regard to case). A key that is
// missing leaves its member empty; when a key occurs twice the last line wins.
struct UpdateDocument {
    std::optional<std::string> LATESTVERSION;
    std::int32_t FORCEUPDATE = 0;
    std::string WINDOWTITLE;
    std::string WINDOWINFO;
    std::string DOWNLOADTEXT;
    std::string DOWNLOADURL;
};

// Lines end at CR or LF; each is trimmed of blanks at both ends; a line that is
// empty, begins with "#" or holds no "=" is skipped; the rest split at the
// first "=" into key and value, neither trimmed further.
UpdateDocument ParseUpdateDocument(std::string_view text);

// A version text "a.b.c.d" as a number that orders versions: each of the first
// four pieces (split at ".", empty pieces skipped) gives its leading integer
// reduced to 8 bits, placed in 16 bits of the result from the top down;
// missing pieces count 0 and pieces after the fourth are ignored.
std::uint64_t UpdateVersionNumber(std::string_view version);

// What the update-available dialog shows, with #VERSION# replaced by the
// latest version and the two characters "\n" of the information turned into
// line breaks.
struct UpdateOffer {
    std::string latestVersion;
    std::string title;
    std::string information;
    std::string linkText;
    std::string linkAddress;
    bool operator==(const UpdateOffer&) const = default;
};

UpdateOffer MakeUpdateOffer(const UpdateDocument& document);

// The address the update document is fetched from, made from the settings'
// INFOURL: "http://" in front (in any case) may be left out, and "https://" is
// kept; the host (with an optional port) runs to the first "/", the path from
// it. Nothing is returned for an address without a host or a path, one with
// another scheme or with user information, or one whose characters could not
// go into a request line.
std::optional<std::string> UpdateRequestUrl(std::string_view infoUrl);
