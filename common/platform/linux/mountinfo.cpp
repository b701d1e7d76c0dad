// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/mountinfo.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// Undoes the kernel's escapes of blank, tab, newline and backslash ("\040").
std::string Unescape(std::string_view field) {
    // Each escape is a backslash and exactly three octal digits: "\040" gives 4*8+0 = 32, a blank.
    // A backslash not followed by three octal digits is copied unchanged.
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            int value = 0;
            bool octal = true;
            for (std::size_t k = 1; k <= 3; ++k) {
                char c = field[i + k];
                if (c < '0' || c > '7') {
                    octal = false;
                    break;
                }
                value = value * 8 + (c - '0');
            }
            if (octal) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// Splits on blanks only, and runs of blanks yield no empty fields.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        std::size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        if (end > pos) {
            fields.push_back(line.substr(pos, end - pos));
        }
        pos = end;
    }
    return fields;
}

// Both numbers must be decimals that fill their part completely: "8:1" passes, while "8:" and
// "8:1x" fail.
bool ParseDeviceNumber(std::string_view text, unsigned& major, unsigned& minor) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    auto a = std::from_chars(text.data(), text.data() + colon, major);
    auto b = std::from_chars(text.data() + colon + 1, text.data() + text.size(), minor);
    return a.ec == std::errc() && a.ptr == text.data() + colon && b.ec == std::errc() &&
           b.ptr == text.data() + text.size();
}

} // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::vector<std::string_view> fields = SplitFields(text.substr(pos, end - pos));
        // Skips the newline; after a last line without one, pos passes the text's size and the
        // loop ends.
        pos = end + 1;
        // id, parent, major:minor, root, mount point, options, optional fields...,
        // "-", file system, source, super options
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") {
            ++dash;
        }
        MountEntry entry;
        // A kept line needs the file system and source after the dash, so with no optional fields
        // it needs at least nine fields. Empty lines have no fields and are skipped.
        if (fields.size() < 6 || dash + 2 >= fields.size() ||
            !ParseDeviceNumber(fields[2], entry.major, entry.minor)) {
            continue;
        }
        entry.root = Unescape(fields[3]);
        entry.mountPoint = Unescape(fields[4]);
        entry.fileSystem = Unescape(fields[dash + 1]);
        entry.source = Unescape(fields[dash + 2]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<MountEntry> ReadMountInfo() {
    // A file that cannot be opened gives an empty table, so callers then see no mounts.
    std::ifstream in("/proc/self/mountinfo");
    if (!in) {
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseMountInfo(text.str());
}

} // namespace platform
