// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/listdrives.h"

#include "core/drive/diskdrive.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The columns, in order; the last one is not padded.
enum Column { kDevice, kSize, kType, kBus, kModel, kFileSystem, kLabel, kMountPoint, kColumns };

// Header texts, indexed by Column; the header row is measured like any other row, so each column
// is at least as wide as its title.
constexpr std::array<const char*, kColumns> kHeader = {"DEVICE", "SIZE",   "TYPE",  "BUS",
                                                       "MODEL",  "FSTYPE", "LABEL", "MOUNTPOINT"};
// Sizes stand right, as numbers do.
constexpr std::array<bool, kColumns> kRightAligned = {false, true, false, false, false, false, false, false};

// One printed drive: its cells, the prefix put before the device path (two blanks for a volume
// listed under its disk), and the note lines printed beneath it.
struct Row {
    std::array<std::string, kColumns> cells;
    std::string indent;
    std::vector<std::string> notes; // lines printed under the row
};

// An empty cell would make the columns hard to tell apart for a reader and for
// a script that splits at blanks.
std::string Cell(const std::string& text) {
    return text.empty() ? "-" : text;
}

// The size is shown only after a successful Refresh. The product is taken in 64 bits: 512 bytes
// times 3,907,029,168 sectors is 2,000,398,934,016, which would not fit 32 bits.
std::string SizeText(const CDiskDrive& drive, bool refreshed) {
    if (!refreshed) {
        return "-";
    }
    const DriveInfo& info = drive.Info();
    return info.Formatter.Size(static_cast<std::uint64_t>(info.BYTESPERSEC) * info.SECTORSTOTAL);
}

// The separator goes only between texts that follow a non-empty start: {"", "X"} gives "X", while
// {"V", ""} gives "V " with a trailing separator.
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) {
            text += separator;
        }
        text += part;
    }
    return text;
}

// DriveLetters is split at whitespace and each word is compared whole, so a disk listing "sda10"
// does not claim the volume "sda1".
bool HoldsVolume(const CDiskDrive& disk, const CDiskDrive& volume) {
    std::istringstream letters(disk.DriveLetters());
    std::string name;
    while (letters >> name) {
        if (name == volume.KernelName()) {
            return true;
        }
    }
    return false;
}

// Builds one row. Newlines in a note become blanks, so each note stays on a single printed line
// under the row.
Row Describe(CDiskDrive& drive, const std::string& indent, platform::DeviceSystem& system) {
    Row row;
    row.indent = indent;
    // Floppy drives are not asked for their disk: that would wait for the drive.
    bool refreshed = false;
    const bool floppy = drive.Info().IsFloppy();
    if (!floppy) {
        // Only a zero result counts as refreshed; otherwise the size cell shows "-" and the error
        // text becomes the note.
        refreshed = drive.Refresh() == 0;
        const std::string note = refreshed ? drive.LayoutNote() : drive.Error().Text;
        if (!note.empty()) {
            std::string line = note;
            std::replace(line.begin(), line.end(), '\n', ' ');
            row.notes.push_back(line);
        }
    }
    const std::string& path = drive.Name();
    platform::BlockDeviceFacts facts;
    // The facts are used only when Describe returned 0; otherwise bus and model stay empty and
    // later print as "-".
    const bool described = system.Describe(path, facts) == 0;
    row.cells[kDevice] = path;
    row.cells[kSize] = SizeText(drive, refreshed);
    if (drive.Kind() == kPhysicalDrive) {
        row.cells[kType] = "PhysicalDrive" + std::to_string(drive.PhysicalNumber());
        if (described) {
            row.cells[kBus] = facts.bus == "Unknown" ? std::string() : facts.bus;
            row.cells[kModel] = Joined({facts.vendor, facts.model}, " ");
            // Cuts leading blanks; for an all-blank text find_first_not_of gives npos, erase
            // clears the cell, and Cell then shows "-".
            row.cells[kModel].erase(0, row.cells[kModel].find_first_not_of(' '));
        }
    } else {
        row.cells[kType] = floppy ? "floppy" : "volume";
        platform::VolumeFacts volume;
        // A floppy is not probed for a file system, for the same reason it was not refreshed.
        if (!floppy && system.ProbeVolume(path, volume) == 0) {
            row.cells[kFileSystem] = volume.type;
            row.cells[kLabel] = volume.label;
        }
        std::vector<std::string> mountPoints;
        if (system.MountPoints(path, mountPoints) == 0) {
            row.cells[kMountPoint] = Joined(mountPoints, ",");
        }
    }
    if (system.IsProtected(path)) {
        // Inserted at the front, so the protected line prints before any layout or error note.
        row.notes.insert(row.notes.begin(),
                         "protected: it holds the running system, and no operation writes to it");
    }
    // Done after every cell is filled, so widths are measured on the "-" marks and not on empty
    // texts.
    for (std::string& cell : row.cells) {
        cell = Cell(cell);
    }
    return row;
}

} // namespace

// Physical drives are enumerated before logical ones; if either fails, its error text goes to
// `err` and the exit code is 1.
int ListDrives(std::FILE* out, std::FILE* err, platform::DeviceSystem& system) {
    DriveList physical, logical;
    CErrorInfo error;
    if (EnumeratePhysicalDrives(physical, 1, error, system) != 0) {
        std::fprintf(err, "%s\n", error.Text.c_str());
        return 1;
    }
    if (EnumerateLogicalDrives(logical, 1, error, system) != 0) {
        std::fprintf(err, "%s\n", error.Text.c_str());
        return 1;
    }
    std::vector<Row> rows;
    // Each volume is printed once: indented under the first disk that holds it, or otherwise at
    // the top level after all disks.
    std::vector<bool> placed(logical.size(), false);
    for (CDiskDrive& disk : physical) {
        rows.push_back(Describe(disk, "", system));
        for (std::size_t i = 0; i < logical.size(); ++i) {
            if (!placed[i] && HoldsVolume(disk, logical[i])) {
                rows.push_back(Describe(logical[i], "  ", system));
                placed[i] = true;
            }
        }
    }
    for (std::size_t i = 0; i < logical.size(); ++i) {
        if (!placed[i]) {
            rows.push_back(Describe(logical[i], "", system));
        }
    }
    // Empty only when both enumerations found nothing.
    if (rows.empty()) {
        std::fputs("No drives found. Only drives you have permission to open are listed (as root, or as a "
                   "member of the group that owns the disk devices).\n",
                   out);
        return 0;
    }
    Row header;
    for (std::size_t c = 0; c < kColumns; ++c) {
        header.cells[c] = kHeader[c];
    }
    // The device width includes the row's indent, so "  /dev/sda1" counts two more than its path.
    std::array<std::size_t, kColumns> widths{};
    auto measure = [&widths](const Row& row) {
        widths[kDevice] = std::max(widths[kDevice], row.indent.size() + row.cells[kDevice].size());
        for (std::size_t c = 1; c < kColumns; ++c) {
            widths[c] = std::max(widths[c], row.cells[c].size());
        }
    };
    measure(header);
    for (const Row& row : rows) {
        measure(row);
    }
    auto print = [&](const Row& row) {
        std::string line;
        for (std::size_t c = 0; c < kColumns; ++c) {
            std::string cell = c == kDevice ? row.indent + row.cells[c] : row.cells[c];
            // The last column is not padded, so lines end without trailing blanks.
            if (c + 1 == kColumns) {
                line += cell;
                break;
            }
            // Never negative: each width is the maximum over the header and all rows, with the
            // device cell measured with its indent. A right-aligned cell "-" in a width of 5
            // prints as "    -".
            const std::string pad(widths[c] - cell.size(), ' ');
            line += kRightAligned[c] ? pad + cell : cell + pad;
            line += "  ";
        }
        std::fprintf(out, "%s\n", line.c_str());
        for (const std::string& note : row.notes) {
            std::fprintf(out, "%s    %s\n", row.indent.c_str(), note.c_str());
        }
    };
    print(header);
    for (const Row& row : rows) {
        print(row);
    }
    return 0;
}
