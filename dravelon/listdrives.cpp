// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/listdrives.h"

#include "core/drive/diskdrive.h"
#include "core/drive/drivetext.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string text;
    std::string device;
    std::string size;
    std::string kind;
    std::string note;
};

std::string SizeText(const CDiskDrive& drive, bool refreshed) {
    if (!refreshed) {
        return "-";
    }
    const DriveInfo& info = drive.Info();
    return info.Formatter.Size(static_cast<std::uint64_t>(info.BYTESPERSEC) * info.SECTORSTOTAL);
}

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

} // namespace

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
    auto add = [&](CDiskDrive& drive, const std::string& indent) {
        // Floppy drives are not asked for their disk: that would wait for the drive.
        bool refreshed = false;
        std::string note;
        if (!drive.Info().IsFloppy()) {
            refreshed = drive.Refresh() == 0;
            note = refreshed ? drive.LayoutNote() : drive.Error().Text;
        }
        std::string kind = drive.Kind() == kPhysicalDrive
                               ? "disk, PhysicalDrive" + std::to_string(drive.PhysicalNumber())
                               : "volume, " + drive.Info().DRIVETYPE;
        rows.push_back(
            {indent + DriveDisplayText(drive), drive.Name(), SizeText(drive, refreshed), kind, note});
    };
    std::vector<bool> placed(logical.size(), false);
    for (CDiskDrive& disk : physical) {
        add(disk, "");
        for (std::size_t i = 0; i < logical.size(); ++i) {
            if (!placed[i] && HoldsVolume(disk, logical[i])) {
                add(logical[i], "  ");
                placed[i] = true;
            }
        }
    }
    for (std::size_t i = 0; i < logical.size(); ++i) {
        if (!placed[i]) {
            add(logical[i], "");
        }
    }
    if (rows.empty()) {
        std::fputs("No drives found. Only drives you have permission to open are listed (as root, or as a "
                   "member of the group that owns the disk devices).\n",
                   out);
        return 0;
    }
    const Row header{"DRIVE", "DEVICE", "SIZE", "KIND", ""};
    std::size_t widths[3] = {header.text.size(), header.device.size(), header.size.size()};
    for (const Row& row : rows) {
        widths[0] = std::max(widths[0], row.text.size());
        widths[1] = std::max(widths[1], row.device.size());
        widths[2] = std::max(widths[2], row.size.size());
    }
    auto print = [&](const Row& row) {
        std::fprintf(out, "%-*s  %-*s  %*s  %s\n", static_cast<int>(widths[0]), row.text.c_str(),
                     static_cast<int>(widths[1]), row.device.c_str(), static_cast<int>(widths[2]),
                     row.size.c_str(), row.kind.c_str());
        if (!row.note.empty()) {
            std::string note = row.note;
            std::replace(note.begin(), note.end(), '\n', ' ');
            std::fprintf(out, "    %s\n", note.c_str());
        }
    };
    print(header);
    for (const Row& row : rows) {
        print(row);
    }
    return 0;
}
