// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/sysfs.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Cuts spaces, tabs, CR and LF from both ends; text of blanks only gives an empty string, and "
// 8\n" keeps just "8" (first = last = 2).
std::string Trim(std::string text) {
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// True for any entry stat can reach, following symbolic links; false when it is missing or cannot
// be looked at.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// "/sys/block/sda" gives "/sys/block"; a path without a slash, or one directly under the root such
// as "/sys", gives "/", whose size of 1 ends the walk in UsbSerial.
std::string Parent(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// "/sys/block/sda/sda1" gives "sda1"; a path ending in '/' gives an empty name.
std::string BaseName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The value of KEY= in a uevent file.
std::string UeventValue(const std::string& folder, std::string_view key) {
    std::ifstream in(folder + "/uevent");
    std::string line;
    while (std::getline(in, line)) {
        // The character after the key must be '=', so DEVNAME does not match a line such as
        // "DEVNAMEX=...".
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') {
            return line.substr(key.size() + 1);
        }
    }
    // A missing file or key gives an empty string, which the caller treats as "not known".
    return {};
}

// The serial number in a SCSI unit serial number page (VPD page 0x80).
std::string SerialFromVpdPage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The page needs its 4-byte header, and its byte 1 must name page 0x80.
    if (page.size() < 4 || static_cast<unsigned char>(page[1]) != 0x80) {
        return {};
    }
    // Bytes 2 and 3 hold the length big-endian: 0x00 0x10 means 16 bytes. substr clamps when the
    // file holds fewer than that.
    std::size_t length = (static_cast<unsigned char>(page[2]) << 8) | static_cast<unsigned char>(page[3]);
    std::string serial = page.substr(4, length);
    for (char& c : serial) {
        // Unprintable bytes become spaces, so that Trim drops padding at the ends; spaces inside
        // the serial stay.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            c = ' ';
        }
    }
    return Trim(serial);
}

// The serial of the USB device a disk hangs off: the nearest ancestor folder
// that describes a USB device (it has idVendor) and names a serial.
std::string UsbSerial(const std::string& diskFolder) {
    // Walks up from the disk's parent and stops at "/". The first folder with idVendor decides
    // even when its serial is empty; no folder further up is tried.
    for (std::string folder = Parent(diskFolder); folder.size() > 1; folder = Parent(folder)) {
        if (Exists(folder + "/idVendor")) {
            return ReadSysfsText(folder + "/serial");
        }
    }
    return {};
}

} // namespace

// Reads the whole file; sysfs attributes end in a newline, which Trim removes.
std::string ReadSysfsText(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return Trim(text.str());
}

bool ReadSysfsNumber(const std::string& path, std::uint64_t& value) {
    std::string text = ReadSysfsText(path);
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be decimal digits: "512\n" passes, "12 34" and "-1" fail. On a
    // partial parse such as "12x", from_chars has already stored 12 in `value` although false
    // comes back.
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string BusName(std::string_view idBus, std::string_view sysfsPath,
                    const std::function<std::string(std::string_view link)>& ataLinkSpeed) {
    auto has = [&](std::string_view part) { return sysfsPath.find(part) != std::string_view::npos; };
    // The sysfs path names every bridge between the disk and the machine; the
    // outermost kind decides (a SATA disk in a USB enclosure is a USB disk).
    if (idBus == "usb" || has("/usb")) {
        return "USB";
    }
    // The order of the checks is the order of precedence, so a FireWire path that also holds
    // "/usb" counts as USB.
    if (idBus == "ieee1394" || has("/fw") || has("/firewire")) {
        return "1394";
    }
    if (idBus == "nvme" || has("/nvme")) {
        return "NVMe";
    }
    if (has("/mmc")) {
        return "SD";
    }
    if (has("/session") && has("iscsi")) {
        return "iSCSI";
    }
    if (has("/rport-")) {
        return "Fibre";
    }
    if (has("/end_device-")) {
        return "SAS";
    }
    // Checked before "/host", which SATA paths also contain. In ".../ata3/host2/..." the digits
    // after "/ata" give link "3"; a parallel link answers "<unknown>" and shows as IDE. Without
    // digits or a callback the disk counts as SATA.
    std::size_t ata = sysfsPath.find("/ata");
    if (idBus == "ata" || ata != std::string_view::npos) {
        if (ata != std::string_view::npos) {
            std::size_t digits = ata + 4;
            std::size_t end = digits;
            while (end < sysfsPath.size() && sysfsPath[end] >= '0' && sysfsPath[end] <= '9') {
                ++end;
            }
            if (end > digits && ataLinkSpeed &&
                ataLinkSpeed(sysfsPath.substr(digits, end - digits)) == "<unknown>") {
                return "IDE";
            }
        }
        return "SATA";
    }
    if (idBus == "scsi" || has("/host")) {
        return "SCSI";
    }
    // Reached only when no bridge matched.
    if (has("/virtio") || has("/devices/virtual/block/")) {
        return "Virtual";
    }
    return "Unknown";
}

bool FactsFromSysfs(const std::string& sysfsPath, const PropertyLookup& udevProperty,
                    BlockDeviceFacts& facts) {
    // Reset first, so that a false return leaves only default facts.
    facts = BlockDeviceFacts();
    // Only block devices carry a dev attribute.
    if (!Exists(sysfsPath + "/dev")) {
        return false;
    }
    facts.sysfsPath = sysfsPath;
    facts.kernelName = BaseName(sysfsPath);
    facts.isPartition = Exists(sysfsPath + "/partition");
    // A partition's folder sits inside its disk's folder; disk-wide attributes are read from the
    // disk.
    const std::string disk = facts.isPartition ? Parent(sysfsPath) : sysfsPath;

    // The fallback turns "cciss!c0d0" into "/dev/cciss/c0d0".
    auto devicePath = [](const std::string& folder) {
        std::string name = UeventValue(folder, "DEVNAME");
        if (name.empty()) {
            // Kernel names of devices in sub-folders of /dev spell the slash as '!'.
            name = BaseName(folder);
            for (char& c : name) {
                if (c == '!') {
                    c = '/';
                }
            }
        }
        return "/dev/" + name;
    };
    facts.devicePath = devicePath(sysfsPath);
    facts.diskKernelName = BaseName(disk);
    facts.diskDevicePath = facts.isPartition ? devicePath(disk) : facts.devicePath;

    std::uint64_t number = 0;
    if (facts.isPartition && ReadSysfsNumber(sysfsPath + "/start", number)) {
        facts.startSector = number;
    }
    if (ReadSysfsNumber(sysfsPath + "/size", number)) {
        // sysfs counts size in 512-byte units whatever the logical sector size: 2048 gives 1048576
        // bytes.
        facts.sizeBytes = number * 512;
    }
    facts.readOnly = ReadSysfsText(sysfsPath + "/ro") == "1";
    facts.removable = ReadSysfsText(disk + "/removable") == "1";
    // backing_file exists only while a file is attached to the loop device.
    facts.loopAttached = Exists(disk + "/loop/backing_file");

    // Without a lookup, every udev property reads as empty.
    auto property = [&](const char* name) { return udevProperty ? udevProperty(name) : std::string(); };
    facts.bus = BusName(property("ID_BUS"), disk, [](std::string_view link) {
        return ReadSysfsText("/sys/class/ata_link/link" + std::string(link) + "/sata_spd");
    });

    const std::string device = disk + "/device";
    // Every candidate in the list is evaluated before the choice, so every file is read even when
    // the first one wins; the first non-empty text is returned.
    auto firstOf = [](std::initializer_list<std::string> texts) {
        for (const std::string& text : texts) {
            if (!text.empty()) {
                return text;
            }
        }
        return std::string();
    };
    // SCSI-like devices (SCSI, SATA through libata, USB mass storage) name vendor,
    // model and revision; a lone vendor file elsewhere holds a PCI number.
    const bool scsiLike = Exists(device + "/model") && Exists(device + "/vendor");
    facts.vendor =
        firstOf({scsiLike ? ReadSysfsText(device + "/vendor") : std::string(), property("ID_VENDOR")});
    facts.model =
        firstOf({ReadSysfsText(device + "/model"), ReadSysfsText(device + "/name"), property("ID_MODEL")});
    facts.revision = firstOf({ReadSysfsText(device + "/rev"), ReadSysfsText(device + "/firmware_rev"),
                              ReadSysfsText(device + "/fwrev"), property("ID_REVISION")});
    // udev's short serial comes first, then the sysfs serial files, the VPD page, and last the
    // serial of a USB ancestor.
    facts.serial =
        firstOf({property("ID_SERIAL_SHORT"), ReadSysfsText(device + "/serial"),
                 ReadSysfsText(disk + "/serial"), SerialFromVpdPage(device + "/vpd_pg80"), UsbSerial(disk)});
    // True once the dev attribute exists, even when no other attribute could be read.
    return true;
}

} // namespace platform
