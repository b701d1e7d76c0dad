// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drive/devicerules.h"

#include <cctype>

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a prefix longer than the text just compares unequal,
    // and an empty prefix matches any text.
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::string_view KernelNameOf(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    // A path without '/' is returned whole; a path ending in '/' gives an empty name.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsFloppyDevicePath(std::string_view path) {
    return StartsWith(KernelNameOf(path), "fd");
}

bool IsPhysicalDriveCandidate(const platform::BlockDeviceFacts& facts) {
    const std::string_view name = facts.kernelName;
    // Names are matched by prefix, so "sr0", "ram1", "zram0" and "nbd3" are all left out, and no
    // partition is ever offered.
    if (facts.isPartition || IsFloppyDevicePath(name) || StartsWith(name, "sr") || StartsWith(name, "ram") ||
        StartsWith(name, "zram") || StartsWith(name, "nbd")) {
        return false;
    }
    // Unattached loop devices, and the read-only ones that hold packaged software
    // images, would only clutter the lists.
    if (StartsWith(name, "loop") && (!facts.loopAttached || facts.readOnly)) {
        return false;
    }
    return true;
}

bool IsVolumePartition(const platform::BlockDeviceFacts& facts) {
    // The bound leaves out one- and two-sector containers: 2 × 512 = 1024 bytes is not above it.
    return facts.isPartition && facts.sizeBytes > 1024;
}

DriveTypeNumber VolumeDriveType(const platform::BlockDeviceFacts& facts) {
    // The name tests use the parent disk's kernel name when it is known, so a partition follows
    // its disk; the removable flag and bus tested below are the volume's own facts.
    const std::string_view name = facts.diskKernelName.empty() ? facts.kernelName : facts.diskKernelName;
    if (IsFloppyDevicePath(name)) {
        return kDriveFloppy;
    }
    if (StartsWith(name, "sr")) {
        return kDriveCdDvd;
    }
    if (StartsWith(name, "ram") || StartsWith(name, "zram")) {
        return kDriveRam;
    }
    if (StartsWith(name, "nbd")) {
        return kDriveNetwork;
    }
    // Tested after the name tests, so a removable CD/DVD drive or RAM device keeps its own type.
    if (facts.removable || facts.bus == "USB") {
        return kDriveRemovable;
    }
    return kDriveLocal;
}

bool KernelNameLess(std::string_view a, std::string_view b) {
    std::size_t i = 0, k = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Both names are walked in step: a digit run in each is compared as a whole number, other
    // characters one by one.
    while (i < a.size() && k < b.size()) {
        if (digit(a[i]) && digit(b[k])) {
            std::size_t ei = i, ek = k;
            while (ei < a.size() && digit(a[ei])) {
                ++ei;
            }
            while (ek < b.size() && digit(b[ek])) {
                ++ek;
            }
            std::string_view na = a.substr(i, ei - i), nb = b.substr(k, ek - k);
            // Leading zeros are dropped, keeping at least one digit, so "007" and "7" compare
            // equal.
            while (na.size() > 1 && na[0] == '0') {
                na.remove_prefix(1);
            }
            while (nb.size() > 1 && nb[0] == '0') {
                nb.remove_prefix(1);
            }
            // With zeros gone a longer run is the larger number, and runs of equal length compare
            // as text, which for digits is numeric order: loop2 against loop10 compares "2" with
            // "10", lengths 1 < 2, so loop2 comes first.
            if (na.size() != nb.size()) {
                return na.size() < nb.size();
            }
            if (na != nb) {
                return na < nb;
            }
            // Equal numbers, such as "07" and "7", go on after both runs, so what follows decides.
            i = ei;
            k = ek;
            continue;
        }
        if (a[i] != b[k]) {
            return a[i] < b[k];
        }
        ++i;
        ++k;
    }
    // One name ran out first: the one with fewer characters left sorts first, and equal names give
    // false, as a strict ordering needs.
    return a.size() - i < b.size() - k;
}

std::string FileSystemName(const platform::VolumeFacts& volume) {
    const std::string& type = volume.type;
    if (type == "vfat" || type == "msdos") {
        return volume.version == "FAT32" ? "FAT32" : "FAT";
    }
    if (type == "ntfs") {
        return "NTFS";
    }
    if (type == "exfat") {
        return "exFAT";
    }
    if (type == "ext2" || type == "ext3" || type == "ext4") {
        return "Linux Ext2/Ext3";
    }
    // Any other type, an empty one included, is passed through as it stands.
    return type;
}

std::uint32_t VolumeSerial(const platform::VolumeFacts& volume) {
    if (volume.type != "vfat" && volume.type != "msdos" && volume.type != "exfat" && volume.type != "ntfs") {
        return 0;
    }
    // FAT and exFAT: "ABCD-1234"; NTFS: 16 hex digits, of which the system shows
    // the low 32 bits.
    std::string hex;
    // Only hex digits are kept, so the dash is dropped: "ABCD-1234" becomes "ABCD1234" and gives
    // 0xABCD1234; for a longer NTFS id the last eight digits are its low 32 bits.
    for (char c : volume.uuid) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            hex.push_back(c);
        }
    }
    // Fewer than eight digits count as no serial; eight digits always fit in 32 bits, so stoul
    // neither throws nor overflows here.
    if (hex.size() < 8) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::stoul(hex.substr(hex.size() - 8), nullptr, 16));
}

std::uint8_t PartitionTypeOf(const platform::VolumeFacts& volume, std::uint64_t bytes) {
    const std::string& type = volume.type;
    if (type == "vfat" || type == "msdos") {
        if (volume.version == "FAT12") {
            return 0x01;
        }
        if (volume.version == "FAT32") {
            return 0x0B;
        }
        // Without a stated FAT version the size decides, at 32u << 20 = 33,554,432 bytes: smaller
        // volumes get 0x04, the rest 0x06.
        return bytes < (32u << 20) ? 0x04 : 0x06;
    }
    if (type == "ntfs" || type == "exfat") {
        return 0x07;
    }
    if (type == "swap") {
        return 0x82;
    }
    if (type == "ext2" || type == "ext3" || type == "ext4" || type == "btrfs" || type == "xfs" ||
        type == "f2fs") {
        return 0x83;
    }
    return 0x00;
}
