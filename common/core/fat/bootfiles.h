// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/boot/bootcodeplacement.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

// The system files one operating system needs to start, in the order they are
// copied (and so the order of their clusters and root directory slots).
struct BootFileSet {
    struct File {
        const char* name;          // in the folder: "IO.SYS"
        const char* directoryName; // as stored in the root directory: "IO      SYS"
    };
    const char* version; // "NT", "MS-DOS", "IBM PC-DOS"
    std::array<File, 3> files;
};

extern const BootFileSet kNtBootFiles;
extern const BootFileSet kMsDosBootFiles;
extern const BootFileSet kIbmBootFiles;

// What a folder holds: a flag for each complete set, and the version text of
// the set that is installed (NT before MS-DOS before IBM PC-DOS).
struct BootFileDetection {
    BootSystemFlags flags;
    std::string version;

    bool Found() const { return flags.nt || flags.msDos || flags.ibm; }
};

// The sets whose three files are regular files in `folder` that can be opened
// for reading. File names are matched without regard to case ("io.sys" counts
// for IO.SYS), as on the systems these files come from.
BootFileDetection DetectBootFiles(const std::string& folder);

// The set the flags install: NT when its flag is set, else MS-DOS, else IBM
// PC-DOS; nothing without flags.
const BootFileSet* BootFileSetToInstall(BootSystemFlags flags);

// The path of a file of a set in `folder`, in the spelling the folder has.
std::string BootFilePath(const std::string& folder, const char* name);

// Two known system files are stored with one byte changed, found by the
// CRC-32 of their whole content: a short jump (0xEB) at offset 938 or 25872.
void AdjustKnownBootFile(std::span<std::uint8_t> content);
