// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Stand-in system files (see standin.asm): pattern sectors around the
// stand-in's code, and the report it sends over the serial port.

// A file of `sectors` sectors: the 512-byte stand-in `code` (assembled for
// entry at `codeSector` * 512 within its load segment) at sector
// `codeSector`, pattern sectors everywhere else.
std::vector<std::uint8_t> StandInFile(const std::vector<std::uint8_t>& code, unsigned codeSector,
                                      unsigned sectors);

// Sector k of any pattern file.
std::vector<std::uint8_t> PatternSector(unsigned k);

// A boot sector stand-in: the code alone, which checks no file.
std::vector<std::uint8_t> StandInBootSector(const std::vector<std::uint8_t>& code);

struct StandInReport {
    std::map<std::string, std::uint16_t> words; // registers at entry and low memory
    std::string name500;                        // 11 bytes at 0000:0500, spaces as '_'
    std::string name520;
    std::vector<std::uint8_t> atDsSi; // 16 bytes at the entry's DS:SI
    std::string line;                 // the line as sent

    std::uint16_t Word(const std::string& key) const { return words.at(key); }
    std::uint8_t Low(const std::string& key) const { return static_cast<std::uint8_t>(words.at(key)); }
    std::uint8_t High(const std::string& key) const { return static_cast<std::uint8_t>(words.at(key) >> 8); }
    std::uint32_t Dword(const std::string& low, const std::string& high) const {
        return words.at(low) | (std::uint32_t{words.at(high)} << 16);
    }
};

// The report in a stand-in's serial output, if it sent one.
std::optional<StandInReport> ParseStandInReport(const std::string& output);
