// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wizard/updateinfo.h"

#include "core/settings/settingsxml.h"

#include <algorithm>
#include <cctype>

namespace {

// The six blanks of the C locale are tested directly, so no locale setting changes what is
// trimmed.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// std::ranges::equal also requires equal lengths, so "LATESTVERSIONX" matches no key. The cast to
// unsigned char keeps toupper defined for bytes above 0x7F.
bool SameKey(std::string_view key, std::string_view name) {
    return std::ranges::equal(key, name, [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
}

// Each search resumes after the inserted text, so a replacement that itself holds `what` is not
// replaced again. For example, "v#VERSION# (#VERSION#)" with "2.0" gives "v2.0 (2.0)".
std::string ReplacedAll(std::string text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

} // namespace

UpdateDocument ParseUpdateDocument(std::string_view text) {
    UpdateDocument document;
    std::size_t start = 0;
    while (start < text.size()) {
        // CR and LF each end a line, so a CR LF pair leaves an empty line between them, which the
        // check below skips.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = Trimmed(text.substr(start, end - start));
        // On the last line `end` equals the size, so `start` passes it and the loop ends.
        start = end + 1;
        const std::size_t equals = line.find('=');
        // The test runs after trimming, so "  # a=b" is a comment too.
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, equals);
        // The line is trimmed only at its ends, so "LATESTVERSION = 2.0" gives the key
        // "LATESTVERSION " and matches nothing.
        const std::string value(line.substr(equals + 1));
        if (SameKey(key, "LATESTVERSION")) {
            document.LATESTVERSION = value;
        } else if (SameKey(key, "FORCEUPDATE")) {
            document.FORCEUPDATE = static_cast<std::int32_t>(ParseLeadingInteger(value));
        } else if (SameKey(key, "WINDOWTITLE")) {
            document.WINDOWTITLE = value;
        } else if (SameKey(key, "WINDOWINFO")) {
            document.WINDOWINFO = value;
        } else if (SameKey(key, "DOWNLOADTEXT")) {
            document.DOWNLOADTEXT = value;
        } else if (SameKey(key, "DOWNLOADURL")) {
            document.DOWNLOADURL = value;
        }
    }
    return document;
}

std::uint64_t UpdateVersionNumber(std::string_view version) {
    std::uint64_t number = 0;
    int shift = 48;
    std::size_t start = 0;
    while (start <= version.size() && shift >= 0) {
        std::size_t end = version.find('.', start);
        if (end == std::string_view::npos) {
            end = version.size();
        }
        const std::string_view piece = version.substr(start, end - start);
        start = end + 1;
        // Empty pieces are skipped, so "1..2" orders like "1.2".
        if (piece.empty()) {
            continue;
        }
        // Masking to 8 bits keeps each piece inside its own 16-bit field.
        const auto value = static_cast<std::uint64_t>(ParseLeadingInteger(piece)) & 0xFF;
        number |= value << shift;
        shift -= 16;
    }
    return number;
}

UpdateOffer MakeUpdateOffer(const UpdateDocument& document) {
    UpdateOffer offer;
    offer.latestVersion = document.LATESTVERSION.value_or(std::string());
    const std::string_view latest = offer.latestVersion;
    offer.title = ReplacedAll(document.WINDOWTITLE, "#VERSION#", latest);
    // Only the information turns the two characters backslash and n into a line break. The title,
    // link text and address keep them.
    offer.information = ReplacedAll(ReplacedAll(document.WINDOWINFO, "#VERSION#", latest), "\\n", "\n");
    offer.linkText = ReplacedAll(document.DOWNLOADTEXT, "#VERSION#", latest);
    offer.linkAddress = ReplacedAll(document.DOWNLOADURL, "#VERSION#", latest);
    return offer;
}

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameKey(text.substr(0, prefix.size()), prefix);
}

// A host name, an IPv4 address or a bracketed IPv6 address, with an optional
// ":port".
bool IsHostAndPort(std::string_view host) {
    std::size_t at = 0;
    // A bracketed address must hold at least one character, and only hex digits, colons and dots.
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos || close == 1) {
            return false;
        }
        for (char c : host.substr(1, close - 1)) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
                return false;
            }
        }
        at = close + 1;
    } else {
        while (at < host.size() && host[at] != ':') {
            const char c = host[at];
            // "@" is not accepted here, which is how an address with user information is refused.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_') {
                return false;
            }
            ++at;
        }
        // An empty host such as ":80" is refused.
        if (at == 0) {
            return false;
        }
    }
    if (at == host.size()) {
        return true;
    }
    // A port needs one to five digits, so "host:" and "host:123456" are refused.
    if (host[at] != ':' || at + 1 == host.size() || host.size() - at - 1 > 5) {
        return false;
    }
    return std::all_of(host.begin() + static_cast<std::ptrdiff_t>(at) + 1, host.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

} // namespace

std::optional<std::string> UpdateRequestUrl(std::string_view infoUrl) {
    std::string_view rest = infoUrl;
    // An address without a scheme is fetched over http.
    std::string scheme = "http://";
    if (StartsWithNoCase(rest, "http://")) {
        rest.remove_prefix(7);
    } else if (StartsWithNoCase(rest, "https://")) {
        rest.remove_prefix(8);
        scheme = "https://";
    }
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view host = rest.substr(0, slash);
    const std::string_view path = rest.substr(slash);
    if (!IsHostAndPort(host)) {
        return std::nullopt;
    }
    // Blanks and control characters would end the request line early or start
    // a header of their own.
    if (std::ranges::any_of(path,
                            [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; })) {
        return std::nullopt;
    }
    return scheme + std::string(host) + std::string(path);
}
