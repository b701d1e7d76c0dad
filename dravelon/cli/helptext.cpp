// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/helptext.h"

#include <algorithm>
#include <cstddef>

namespace {

using UsageRow = CommandLineUsageRow;

// CommandLineUsage hands out this same array, so its order is the order of the help. Every syntax
// starts at the same column because each label is padded to the widest one.
constexpr UsageRow kUsage[] = {
    {"Convert Image File", "/ftf /i <infile> /o <outfile> [/s <ssf-file>]"},
    {"Disk Drive To Image File", "/dtf /i <indrive> /o <outfile> [/d <description> | /s <ssf-file>]"},
    {"Image File To Disk Drive", "/ftd /i <infile> /o <outdrive> [/v | /nv]"},
    {"Check Image File Integrity", "/cfi /i <infile>"},
    {"Change Image File Description", "/cfd /i <infile> /d <description>"},
    {"Erase Disk Drive Surface", "/eds /o <outdrive>"},
};

// Drives are named by device path here rather than by drive letter.
constexpr const char* kNotes[] = {
    "Logical disk drives are specified using their device path (\"/dev/sdb1\", \"/dev/fd0\").",
    "Physical disk drives are specified using their device path (\"/dev/sdb\") or numbers "
    "(\"PhysicalDrive0\", \"PhysicalDrive1\").",
    "Warning: PhysicalDriveN numbers (and names such as /dev/sdb) change when devices are plugged in or "
    "removed, so a number may name another disk than the one you meant. In scripts, name a drive by a link "
    "that stays with the device (\"/dev/disk/by-id/usb-...\"); \"--list-drives\" shows which disk is which.",
    "The image file will be saved uncompressed if it has IFU as extension, compressed if it has IFC and as a "
    "self-extracting image file if it has EXE. The \"/s\" switch is only valid when creating EXE files.",
    "\"/ftd\" also writes raw images (.img, .iso), raw images compressed with xz, gzip, zstd or bzip2 "
    "(.img.xz, "
    ".img.gz, .img.zst, .img.bz2) and zip archives holding one disk image (.zip); the kind of file is told "
    "by "
    "its contents.",
    "After writing, \"/ftd\" reads every sector written back from the disk and compares it (\"/v\"); \"/nv\" "
    "leaves this out. Without either, the VerifyWriteDisk setting decides (on unless changed).",
    "Application returns an exit code of 1 if it completed successfully and 0 otherwise.",
    "On a terminal every operation ends with one line that says whether it completed, was cancelled or "
    "failed; a write or an erase that stopped early also says how much of the drive it overwrote.",
    "\"/cfi\" returns 1 whenever the check ran to its end, also for a corrupt file; it prints its verdict "
    "on standard output as one line, \"OK <infile>\" or \"CORRUPT <infile>\".",
};

// The program's own options; each is handled before the switches.
constexpr UsageRow kOptions[] = {
    {"--help", "show this text"},
    {"--version", "show the program's version"},
    {"--list-drives", "list the drives to give after \"/i\" and \"/o\": size, bus, model, volumes"},
    {"--boot-disk", "make a USB flash drive bootable (below)"},
};

// Printed one entry per line after the options table; the empty strings give the blank lines.
constexpr const char* kBootDiskHelp[] = {
    "",
    "  --boot-disk <drive> --files <folder> [--size <MiB>] [--fat 12|16|32] [--yes] [--any-bus]",
    "",
    "Makes the USB flash drive <drive> (\"/dev/sdb\", \"PhysicalDrive1\") bootable: one active partition of",
    "<MiB> MiB (default: the whole drive; at most 32 GB) with a FAT12, FAT16 or FAT32 file system",
    "(default: FAT16, below 16 MiB FAT12), our boot code, and the NT, MS-DOS or IBM PC-DOS system files",
    "found in <folder>. ALL data on the drive is destroyed. Questions are asked on the terminal, and",
    "answered No when there is none; --yes answers them Yes. Only drives on a USB bus are accepted:",
    "--any-bus accepts the named drive on any bus (a card reader, a loop device). The disk of the",
    "running system is always refused.",
};

// Writes two spaces, `left`, padding up to `width` plus two spaces, then `right`. `width` must be
// at least the length of `left`, since the padding count is an unsigned difference; WidestLabel
// over the same table ensures this. Example: the widest usage label, "Change Image File
// Description", is 29 characters, so "Convert Image File" (18 characters) is followed by 29 + 2 -
// 18 = 13 spaces.
void AppendColumns(std::string& text, const char* left, const char* right, std::size_t width) {
    text += "  ";
    text += left;
    text.append(width + 2 - std::string(left).size(), ' ');
    text += right;
    text += '\n';
}

// Taking the array by reference lets the template deduce N, so the loop covers every row. Each
// table gets its own width: 29 for the usage rows and 13 ("--list-drives") for the options.
template <std::size_t N>
std::size_t WidestLabel(const UsageRow (&rows)[N]) {
    std::size_t width = 0;
    for (const UsageRow& row : rows) {
        width = std::max(width, std::string(row.label).size());
    }
    return width;
}

} // namespace

// Assembled in a fixed order: the usage table, a blank line, the notes one per line, the
// "Options:" table padded to its own width, then the boot-disk block.
std::string CommandLineHelpText() {
    std::string text = "Usage: dravelon SWITCH [PARAMETERS]\n\n";
    const std::size_t usageWidth = WidestLabel(kUsage);
    for (const UsageRow& row : kUsage) {
        AppendColumns(text, row.label, row.syntax, usageWidth);
    }
    text += '\n';
    for (const char* note : kNotes) {
        text += note;
        text += '\n';
    }
    text += "\nOptions:\n";
    const std::size_t optionWidth = WidestLabel(kOptions);
    for (const UsageRow& row : kOptions) {
        AppendColumns(text, row.label, row.syntax, optionWidth);
    }
    for (const char* line : kBootDiskHelp) {
        text += line;
        text += '\n';
    }
    return text;
}

// The span covers a static array, so it stays valid for the whole run of the program.
std::span<const CommandLineUsageRow> CommandLineUsage() {
    return kUsage;
}

std::span<const char* const> CommandLineNotes() {
    return kNotes;
}
