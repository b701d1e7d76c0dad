// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/linuxdevicesystem.h"

#include "platform/linux/linuxblockdevice.h"
#include "platform/linux/mountinfo.h"
#include "platform/linux/sysfs.h"
#include "platform/uniquefd.h"

#include <blkid/blkid.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <libudev.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

// Lets UdevPtr release each of the three libudev object kinds with its own unref call, so one
// deleter type serves the context, the enumeration and the devices.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// Maps a device number to its canonical sysfs folder by resolving the /sys/dev/block/MAJOR:MINOR
// link. For example, 8:1 resolves to a folder under /sys/devices whose last part names the
// partition. The result is an empty string when the link does not resolve, which callers take as
// no device.
std::string SysfsFolderOf(dev_t number) {
    std::string link =
        "/sys/dev/block/" + std::to_string(major(number)) + ":" + std::to_string(minor(number));
    char resolved[PATH_MAX];
    return ::realpath(link.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Facts of the device in `sysfsPath`, with udev's properties when udev knows it.
bool Facts(udev* u, const std::string& sysfsPath, BlockDeviceFacts& facts) {
    // With no udev context the device stays null and the lookup below answers empty strings, so
    // the facts come from sysfs alone.
    UdevPtr<udev_device> device(u ? udev_device_new_from_syspath(u, sysfsPath.c_str()) : nullptr);
    udev_device* disk = device.get();
    // Properties are read from the whole disk, so for a partition its parent block disk is used
    // instead. The parent belongs to the child device, which `device` keeps alive until
    // FactsFromSysfs has returned.
    if (disk && udev_device_get_devtype(disk) && std::string(udev_device_get_devtype(disk)) == "partition") {
        disk = udev_device_get_parent_with_subsystem_devtype(disk, "block", "disk");
    }
    PropertyLookup property = [disk](const char* name) {
        const char* value = disk ? udev_device_get_property_value(disk, name) : nullptr;
        return value ? std::string(value) : std::string();
    };
    // A false result is taken by the callers as the device not being there.
    return FactsFromSysfs(sysfsPath, property, facts);
}

// Returns 0 and fills `number` only for a block device node. A path that cannot be read gives
// stat's errno, and a regular file, folder or character device gives ENOTBLK.
int DeviceNumber(const std::string& path, dev_t& number) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno;
    }
    if (!S_ISBLK(st.st_mode)) {
        return ENOTBLK;
    }
    // st_rdev is the number of the device the node stands for, not of the file system that holds
    // the node.
    number = st.st_rdev;
    return 0;
}

// Adds the device in `folder`, its whole disk, and recursively the devices it is
// built on.
void AddWithFoundations(const std::string& folder, std::set<dev_t>& numbers, int depth) {
    // The depth limit ends the recursion over slaves chains nested deeper than 16 levels.
    if (folder.empty() || depth > 16) {
        return;
    }
    // Reads "MAJOR:MINOR" from the folder's dev file; a missing or malformed file adds nothing.
    auto add = [&](const std::string& dir) {
        std::string text = ReadSysfsText(dir + "/dev");
        unsigned ma = 0, mi = 0;
        if (std::sscanf(text.c_str(), "%u:%u", &ma, &mi) == 2) {
            numbers.insert(makedev(ma, mi));
        }
    };
    add(folder);
    struct stat st {};
    // A partition folder has a `partition` file and sits inside its disk's folder, so cutting the
    // last path part gives the disk: .../block/sda/sda2 gives .../block/sda.
    if (::stat((folder + "/partition").c_str(), &st) == 0) {
        add(folder.substr(0, folder.find_last_of('/')));
    }
    std::string slaves = folder + "/slaves";
    // Each slaves entry links to a device this one is built on, and each is resolved and walked
    // the same way. Skipping names that start with '.' drops "." and "..".
    if (DIR* dir = ::opendir(slaves.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            char resolved[PATH_MAX];
            std::string link = slaves + "/" + entry->d_name;
            if (::realpath(link.c_str(), resolved)) {
                AddWithFoundations(resolved, numbers, depth + 1);
            }
        }
        ::closedir(dir);
    }
}

// Whether a mount table entry mounts the device `number`: by its device number,
// or (for file systems such as btrfs that report an anonymous number) by its
// source device.
bool Mounts(const MountEntry& entry, dev_t number) {
    if (makedev(entry.major, entry.minor) == number) {
        return true;
    }
    dev_t source = 0;
    // Only sources that are paths under /dev/ are stat-ed, so names such as "tmpfs" are never
    // looked up.
    return entry.source.rfind("/dev/", 0) == 0 && DeviceNumber(entry.source, source) == 0 && source == number;
}

} // namespace

int LinuxDeviceSystem::ListBlockDevices(std::vector<BlockDeviceFacts>& devices) {
    // Cleared first, so on any failure the caller gets an empty list.
    devices.clear();
    UdevPtr<udev> u(udev_new());
    if (!u) {
        // Gives errno when udev_new set one, and ENOMEM otherwise.
        return errno ? errno : ENOMEM;
    }
    UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(u.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "block") < 0) {
        return ENOMEM;
    }
    int rc = udev_enumerate_scan_devices(enumerate.get());
    if (rc < 0) {
        // libudev reports negative errno values; the sign is flipped so the result matches the
        // other methods.
        return -rc;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        BlockDeviceFacts facts;
        // A device that goes while the list is read is simply not listed.
        if (Facts(u.get(), udev_list_entry_get_name(entry), facts)) {
            devices.push_back(std::move(facts));
        }
    }
    return 0;
}

// Goes from the node to sysfs through the device number, so any node or link naming the device
// works.
int LinuxDeviceSystem::Describe(const std::string& path, BlockDeviceFacts& facts) {
    dev_t number = 0;
    if (int error = DeviceNumber(path, number); error != 0) {
        return error;
    }
    std::string folder = SysfsFolderOf(number);
    UdevPtr<udev> u(udev_new());
    // A null udev context is accepted here; Facts then works from sysfs alone.
    if (folder.empty() || !Facts(u.get(), folder, facts)) {
        return ENODEV;
    }
    return 0;
}

bool LinuxDeviceSystem::MayRead(const std::string& path) {
    // Permissions alone do not tell (a device cgroup or a security module may
    // still refuse): try it. Without waiting, a drive without medium opens too.
    UniqueFd fd;
    return OpenRetrying(path, O_RDONLY | O_NONBLOCK, fd) == 0;
}

int LinuxDeviceSystem::Open(const std::string& path, unsigned access, std::unique_ptr<BlockDevice>& device) {
    return LinuxBlockDevice::Open(path, access, device);
}

int LinuxDeviceSystem::ProbeVolume(const std::string& path, VolumeFacts& facts) {
    // Cleared first, so a failed or empty probe leaves no fields from an earlier call.
    facts = VolumeFacts();
    // The probe gets a descriptor of ours: left to open the device itself, the
    // library reopens a floppy drive and leaves its first descriptor open, which
    // keeps the floppy driver from formatting.
    UniqueFd fd;
    if (int error = OpenRetrying(path, O_RDONLY, fd); error != 0) {
        return error;
    }
    // Declared after the descriptor, so that the probe is freed before it closes.
    std::unique_ptr<blkid_struct_probe, decltype(&blkid_free_probe)> owned(blkid_new_probe(),
                                                                           &blkid_free_probe);
    blkid_probe probe = owned.get();
    // Offset 0 and size 0 let the probe cover the whole device.
    if (!probe || blkid_probe_set_device(probe, fd.Get(), 0, 0) != 0) {
        return EIO;
    }
    blkid_probe_enable_superblocks(probe, 1);
    // Only label, UUID, type and version are requested, which are the values read below. Partition
    // probing is enabled so that PTTYPE is found on a partitioned disk.
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE |
                                                 BLKID_SUBLKS_VERSION);
    blkid_probe_enable_partitions(probe, 1);
    // Safe probing returns 0 for one unambiguous result, 1 when nothing is found, -2 when results
    // conflict and -1 on error.
    int rc = blkid_do_safeprobe(probe);
    auto value = [probe](const char* name) {
        const char* data = nullptr;
        // A name the probe did not find gives an empty string.
        return blkid_probe_lookup_value(probe, name, &data, nullptr) == 0 && data ? std::string(data)
                                                                                  : std::string();
    };
    if (rc == 0) {
        facts.type = value("TYPE");
        facts.version = value("VERSION");
        facts.label = value("LABEL");
        facts.uuid = value("UUID");
        facts.partitionTableType = value("PTTYPE");
    }
    // A conflict (-2) and nothing found (1) both end in ENODATA with empty facts; any other
    // failure gives EIO.
    if (rc < 0 && rc != -2) {
        return EIO;
    }
    return rc == 0 ? 0 : ENODATA;
}

int LinuxDeviceSystem::MountPoints(const std::string& path, std::vector<std::string>& mountPoints) {
    mountPoints.clear();
    dev_t number = 0;
    if (int error = DeviceNumber(path, number); error != 0) {
        return error;
    }
    // A device mounted at several places gives one entry per mount, in mount table order.
    for (const MountEntry& entry : ReadMountInfo()) {
        if (Mounts(entry, number)) {
            mountPoints.push_back(entry.mountPoint);
        }
    }
    return 0;
}

int LinuxDeviceSystem::Unmount(const std::string& mountPoint) {
    // With flags 0 a busy file system is neither forced nor detached lazily; the call fails with
    // errno instead.
    return ::umount2(mountPoint.c_str(), 0) == 0 ? 0 : errno;
}

int LinuxDeviceSystem::FreeSpace(const std::string& mountPoint, std::uint64_t& bytes) {
    struct statvfs st {};
    if (::statvfs(mountPoint.c_str(), &st) != 0) {
        bytes = 0;
        return errno;
    }
    // Counts free blocks including those reserved for the superuser, in units of f_frsize. For
    // example, 1000 blocks of 4096 bytes give 4096000. The 64-bit multiply keeps large disks from
    // overflowing.
    bytes = static_cast<std::uint64_t>(st.f_bfree) * st.f_frsize;
    return 0;
}

std::set<dev_t> LinuxDeviceSystem::SystemDeviceNumbers() {
    std::set<dev_t> numbers;
    const MountEntry* root = nullptr;
    std::vector<MountEntry> mounts = ReadMountInfo();
    for (const MountEntry& entry : mounts) {
        if (entry.mountPoint == "/") {
            root = &entry; // the last mount on / is the one in use
        }
    }
    if (!root) {
        return numbers;
    }
    dev_t number = makedev(root->major, root->minor);
    dev_t source = 0;
    // As in Mounts, a /dev source replaces the anonymous number some file systems report, so the
    // walk starts from the real device.
    if (root->source.rfind("/dev/", 0) == 0 && DeviceNumber(root->source, source) == 0) {
        number = source;
    }
    // A number without a sysfs folder gives an empty path, and then nothing is added.
    AddWithFoundations(SysfsFolderOf(number), numbers, 0);
    return numbers;
}

bool LinuxDeviceSystem::IsSystemDevice(const std::string& path) {
    dev_t number = 0;
    if (DeviceNumber(path, number) != 0) {
        return false;
    }
    // The set is rebuilt from the current mount table on every call.
    return SystemDeviceNumbers().count(number) != 0;
}

} // namespace platform
