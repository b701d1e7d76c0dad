// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin.h"

#include "core/util/bytes.h"

#include <sstream>

namespace {

// The sector size used both for padding the code sector and for the size of every pattern sector.
constexpr std::size_t kSector = 512;
// StandInFile writes the file's sector count at this byte offset of the code sector, and
// StandInBootSector writes 0 there, so the code finds out how many sectors to check.
constexpr std::size_t kSectorsToCheckOffset = 2; // behind the stand-in's short jump

// The order in which standin.asm sends its words.
const char* const kWordKeys[] = {
    "cs",    "ip",     "ax",       "bx",    "cx",    "dx",    "si",  "di",    "bp",    "sp",       "ds",
    "es",    "ss",     "firstbad", "m7bfc", "m7bfe", "m7c02", "spt", "heads", "hidlo", "hidhi",    "m7c24",
    "m7c40", "i1eoff", "i1eseg",   "memkb", "m51a",  "m53a",  "spy", "chs",   "lba",   "extcheck", "params",
};

} // namespace

// Word 0 holds k and word 1 holds its complement; every later word j has k's low byte high and j
// low. For k = 3, the sector starts 03 00 FC FF, and word 2 is 0x0302, stored as 02 03. Only k's
// low 16 bits reach words 0 and 1.
std::vector<std::uint8_t> PatternSector(unsigned k) {
    std::vector<std::uint8_t> s(kSector);
    PutLe16(&s[0], static_cast<std::uint16_t>(k));
    PutLe16(&s[2], static_cast<std::uint16_t>(~k));
    // Starting at 2 keeps the first two words for k and ~k; words 2 to 255 fill the remaining 508
    // bytes.
    for (unsigned j = 2; j < 256; ++j) {
        PutLe16(&s[j * 2], static_cast<std::uint16_t>(((k & 0xFF) << 8) | j));
    }
    return s;
}

// If codeSector is not below `sectors`, no sector gets the code and the file holds only pattern
// sectors.
std::vector<std::uint8_t> StandInFile(const std::vector<std::uint8_t>& code, unsigned codeSector,
                                      unsigned sectors) {
    std::vector<std::uint8_t> file;
    for (unsigned k = 0; k < sectors; ++k) {
        if (k == codeSector) {
            std::vector<std::uint8_t> sector = code;
            // Pads the code with zeros to a whole sector, or cuts it to 512 bytes.
            sector.resize(kSector);
            // The sector count overwrites code bytes 2 and 3 and is cut to 16 bits.
            PutLe16(&sector[kSectorsToCheckOffset], static_cast<std::uint16_t>(sectors));
            file.insert(file.end(), sector.begin(), sector.end());
        } else {
            const auto pattern = PatternSector(k);
            file.insert(file.end(), pattern.begin(), pattern.end());
        }
    }
    return file;
}

std::vector<std::uint8_t> StandInBootSector(const std::vector<std::uint8_t>& code) {
    std::vector<std::uint8_t> sector = code;
    sector.resize(kSector);
    PutLe16(&sector[kSectorsToCheckOffset], 0);
    return sector;
}

// Only the first "STANDIN " is looked at, and it must be followed by a newline, so a line still
// being received gives nullopt. substr(8) skips that 8-character prefix.
std::optional<StandInReport> ParseStandInReport(const std::string& output) {
    const auto at = output.find("STANDIN ");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const auto end = output.find('\n', at);
    if (end == std::string::npos) {
        return std::nullopt;
    }
    StandInReport report;
    report.line = output.substr(at, end - at);
    std::istringstream in(report.line.substr(8));
    for (const char* key : kWordKeys) {
        std::string token;
        if (!(in >> token) || token.size() != 4) {
            return std::nullopt;
        }
        report.words[key] = static_cast<std::uint16_t>(std::stoul(token, nullptr, 16));
    }
    std::string bytes;
    // Each name must be one whitespace-free token, then 32 hex digits follow, which give the 16
    // bytes of atDsSi.
    if (!(in >> report.name500 >> report.name520 >> bytes) || bytes.size() != 32) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        report.atDsSi.push_back(static_cast<std::uint8_t>(std::stoul(bytes.substr(i, 2), nullptr, 16)));
    }
    return report;
}
