// SPDX-License-Identifier: GPL-3.0-or-later
// Describing a drive: what it is, its hardware texts, its volumes, and the sizes,
// partitions and volume facts its refresh finds.
#include "core/drive/diskdrive.h"

#include "core/drive/devicerules.h"
#include "core/util/bytes.h"

#include "platform/serviceerror.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace {

// Used both for a drive that opens and for one described without opening.
constexpr std::uint32_t kCdSectorSize = 2048;
// 16 sectors of 2048 bytes into the disc.
constexpr std::uint64_t kPrimaryVolumeDescriptor = 32768;

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    // `first` found a non-blank, so find_last_not_of cannot return npos and the length is at least
    // 1.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

// Only the address is stored: the DeviceSystem must outlive this drive and every copy made from
// it.
CDiskDrive::CDiskDrive(platform::DeviceSystem& system) : m_system(&system) {}

// The assignment below copies every listed field; the progress counter is not among them.
CDiskDrive::CDiskDrive(const CDiskDrive& other) : m_system(other.m_system) {
    *this = other;
}

CDiskDrive& CDiskDrive::operator=(const CDiskDrive& other) {
    if (this == &other) {
        return *this;
    }
    // Everything but the progress counter, which belongs to the operation that
    // runs on this object.
    m_system = other.m_system;
    // A field added to the class must be added to this list as well, or copies silently lose it.
    m_open = other.m_open;
    m_access = other.m_access;
    m_protect = other.m_protect;
    m_name = other.m_name;
    m_devicePath = other.m_devicePath;
    m_physicalNumber = other.m_physicalNumber;
    m_device = other.m_device;
    m_kind = other.m_kind;
    m_error = other.m_error;
    m_layout = other.m_layout;
    m_deviceSectors = other.m_deviceSectors;
    m_layoutNote = other.m_layoutNote;
    m_wholeDiskUsed = other.m_wholeDiskUsed;
    m_formatByDriver = other.m_formatByDriver;
    m_rawFormatUnavailable = other.m_rawFormatUnavailable;
    m_needsAuthorisation = other.m_needsAuthorisation;
    m_info = other.m_info;
    m_partitions = other.m_partitions;
    m_driveLetters = other.m_driveLetters;
    return *this;
}

CDiskDrive::~CDiskDrive() = default;

std::string CDiskDrive::KernelName() const {
    // The sysfs path is preferred when known, otherwise the name given at Init; the kernel name is
    // the last part of either.
    return std::string(KernelNameOf(m_devicePath.empty() ? m_name : m_devicePath));
}

bool CDiskDrive::IsFloppyDevice() const {
    // Only m_devicePath is tested, so before an Init has filled it the drive is never taken for a
    // floppy.
    return IsFloppyDevicePath(m_devicePath);
}

void CDiskDrive::SetSystemError(int error, Msg id) {
    // Every error is reported against m_name, the path the drive was initialised with.
    m_error.SetDeviceError(error, id, m_name);
}

int CDiskDrive::InitLogical(const std::string& devicePath) {
    // m_name is set before Describe so that a failure message can name the device.
    m_name = devicePath;
    m_kind = kLogicalDrive;
    platform::BlockDeviceFacts facts;
    if (int error = m_system->Describe(devicePath, facts); error != 0) {
        SetSystemError(error, Msg::OpenFailed);
        return -1;
    }
    m_devicePath = facts.sysfsPath;
    // The type is recorded even when the method then returns an error, so the caller still sees
    // what kind of volume it was.
    DriveTypeNumber type = VolumeDriveType(facts);
    m_info.DRIVETYPE = DriveTypeText(type);
    m_info.DRIVETYPEICON = type;
    m_info.UpdateFloppyFlag();
    // Network volumes (-2) and CD/DVD volumes (-3) are told apart from a failed Describe (-1); all
    // three return nonzero.
    if (type == kDriveNetwork) {
        return -2;
    }
    if (type == kDriveCdDvd) {
        return -3;
    }
    return 0;
}

int CDiskDrive::InitPhysical(const std::string& devicePath, int number,
                             const std::vector<platform::BlockDeviceFacts>* devices) {
    m_name = devicePath;
    m_kind = kPhysicalDrive;
    m_info.DRIVETYPE = kDriveTypePhysical;
    m_info.DRIVETYPEICON = kDrivePhysical;
    m_info.UpdateFloppyFlag();
    platform::BlockDeviceFacts facts;
    if (int error = m_system->Describe(devicePath, facts); error != 0) {
        SetSystemError(error, Msg::OpenFailed);
        return -1;
    }
    m_devicePath = facts.sysfsPath;
    m_physicalNumber = number;
    // The system's list serves both the number and the volumes: read once. A
    // list that cannot be read leaves the volumes to say why.
    std::vector<platform::BlockDeviceFacts> listed;
    // A caller enumerating many disks passes its own list, so the system is not listed once per
    // drive; otherwise one list is fetched here and used for both the number and
    // QueryDriveLetters.
    if (!devices && m_system->ListBlockDevices(listed) == 0) {
        devices = &listed;
    }
    if (number < 0) {
        // Its position among the disks the enumeration offers, as the
        // enumeration would number it.
        std::vector<std::string> names;
        // The same filter and ordering as the enumeration are used so the number matches it; a
        // drive not among the candidates, or with no list at all, is numbered 0.
        for (const platform::BlockDeviceFacts& device : devices ? *devices : listed) {
            if (IsPhysicalDriveCandidate(device)) {
                names.push_back(device.kernelName);
            }
        }
        // For example sdb, sda and nvme0n1 sort to nvme0n1, sda, sdb, so sdb is number 2.
        std::sort(names.begin(), names.end(), KernelNameLess);
        auto found = std::find(names.begin(), names.end(), facts.kernelName);
        m_physicalNumber = found == names.end() ? 0 : static_cast<int>(found - names.begin());
    }
    // Only a look whether the drive opens: nobody is asked for a password here.
    const bool mayAsk = std::exchange(m_mayAsk, false);
    const int opened = Open(kGenericRead);
    m_mayAsk = mayAsk;
    // A drive that opens once the user gives a password is described all the
    // same: what follows needs no open device.
    if (opened != 0 && m_openError != platform::kServiceNeedsAuthorisation) {
        return -1;
    }
    // With devices still null, QueryDriveLetters lists the devices again and reports that failure
    // itself.
    if (QueryDriveLetters(devices) != 0) {
        return -2;
    }
    StorageProperties properties;
    if (QueryStorageProperties(properties) != 0) {
        return -3;
    }
    // The hardware texts are copied into m_info only after a successful close; any earlier failure
    // leaves the old texts.
    if (Close() != 0) {
        return -4;
    }
    m_info.INTERFACETYPE = properties.bus;
    m_info.MEDIATYPE = properties.media;
    m_info.VENDORNAME = properties.vendor;
    m_info.PRODUCTNAME = properties.product;
    m_info.PRODUCTREVISION = properties.revision;
    m_info.SERIALNUMBER = properties.serial;
    return 0;
}

int CDiskDrive::QueryDriveLetters(const std::vector<platform::BlockDeviceFacts>* devices) {
    // Cleared first, so after a failure the drive lists no volumes rather than stale ones.
    m_driveLetters.clear();
    std::vector<platform::BlockDeviceFacts> listed;
    if (!devices) {
        if (int error = m_system->ListBlockDevices(listed); error != 0) {
            SetSystemError(error, Msg::GetDriveLettersFailed);
            Close();
            return -1;
        }
    }
    const std::string disk = KernelName();
    std::vector<std::string> volumes;
    for (const platform::BlockDeviceFacts& device : devices ? *devices : listed) {
        // A partition belongs here when its parent disk name equals this drive's kernel name;
        // IsVolumePartition drops the tiny extended-partition containers.
        if (IsVolumePartition(device) && device.diskKernelName == disk) {
            volumes.push_back(device.kernelName);
        }
    }
    if (volumes.empty()) {
        // A disk formatted without partitions is one volume itself.
        platform::VolumeFacts volume;
        // Only a recognised file system with no partition table makes the whole disk a volume; a
        // failed probe just leaves the list empty.
        if (m_system->ProbeVolume(m_name, volume) == 0 && !volume.type.empty() &&
            volume.partitionTableType.empty()) {
            volumes.push_back(disk);
        }
    }
    std::sort(volumes.begin(), volumes.end(), KernelNameLess);
    for (const std::string& volume : volumes) {
        // Joined with single spaces in numeric order, for example sda1, sda2, sda10 gives "sda1
        // sda2 sda10".
        m_driveLetters += (m_driveLetters.empty() ? "" : " ") + volume;
    }
    return 0;
}

int CDiskDrive::QueryStorageProperties(StorageProperties& properties) {
    // Reset first, so a failure returns empty texts rather than the previous drive's.
    properties = StorageProperties();
    platform::BlockDeviceFacts facts;
    if (int error = m_system->Describe(m_name, facts); error != 0) {
        SetSystemError(error, Msg::QueryStorageFailed);
        // On failure an open device is closed and released here, so the caller has nothing left to
        // close.
        if (m_device) {
            m_device->Close();
            m_device.reset();
        }
        return -1;
    }
    // An empty bus is shown as "Unknown"; each text has surrounding whitespace trimmed.
    properties.bus = Trimmed(facts.bus.empty() ? std::string("Unknown") : facts.bus);
    properties.media = facts.removable ? "Removable Media" : "Fixed Media";
    properties.vendor = Trimmed(facts.vendor);
    properties.product = Trimmed(facts.model);
    properties.revision = Trimmed(facts.revision);
    properties.serial = Trimmed(facts.serial);
    return 0;
}

int CDiskDrive::Refresh(bool mayAsk) {
    const bool saved = std::exchange(m_mayAsk, mayAsk);
    // RefreshOpened runs only after a successful open; a failed open gives -1.
    int result = Open(kGenericRead) == 0 ? RefreshOpened() : -1;
    // When the user may not be asked and the open needed authorisation, the size comes from the
    // system's description instead, so the drive is still shown with its size.
    if (result != 0 && !mayAsk && m_openError == platform::kServiceNeedsAuthorisation) {
        result = DescribeWithoutOpening();
    }
    m_mayAsk = saved;
    return result;
}

int CDiskDrive::DescribeWithoutOpening() {
    platform::BlockDeviceFacts facts;
    if (m_system->Describe(m_name, facts) != 0) {
        return -1; // the open's message stays
    }
    const bool cd = m_info.IsCdDvd();
    // A CD/DVD is counted in 2048-byte sectors whatever the system reports; for example
    // 1,000,204,886,016 bytes at 512 give 1,953,525,168 sectors.
    m_info.BYTESPERSEC = cd ? kCdSectorSize : facts.logicalSectorSize;
    m_deviceSectors = facts.sizeBytes / m_info.BYTESPERSEC;
    // No table is read here, so the partition data is cleared instead of being kept from an
    // earlier refresh.
    m_layout.Entries.clear();
    m_partitions.clear();
    m_layoutNote.clear();
    m_info.SECTORSTOTAL = m_deviceSectors;
    if (m_info.IsFloppy()) {
        // A sector count with no known track size keeps the previous BUFFERSIZE.
        if (auto track = FloppyTrackSize(m_info.SECTORSTOTAL)) {
            m_info.BUFFERSIZE = *track;
        }
    } else {
        m_info.BUFFERSIZE = DefaultBlockSize(m_info.SECTORSTOTAL, m_info.BYTESPERSEC);
    }
    // Where the data ends is not known without the partition table.
    m_info.SECTORSUSED = m_info.SECTORSTOTAL;
    // Volume facts need the device open, so a logical drive's are blanked instead of being kept
    // from an earlier refresh.
    if (m_kind == kLogicalDrive) {
        m_info.VOLUMENAME.clear();
        m_info.FILESYSTEMNAME.clear();
        m_info.VOLUMESERIAL = 0;
        m_info.FREEDISKSPACE = 0;
    }
    return 0;
}

int CDiskDrive::RefreshOpened() {
    if (IsFloppyDevice() && QueryFloppyGeometry() != 0) {
        return -2;
    }
    const bool cd = m_info.IsCdDvd();
    if (cd) {
        std::vector<std::uint8_t> descriptor(2048);
        std::size_t done = 0;
        int error = m_device->ReadAt(kPrimaryVolumeDescriptor, descriptor.data(), descriptor.size(), done);
        // A short read counts as an I/O error, so no field is read from an incomplete buffer.
        if (error == 0 && done != descriptor.size()) {
            error = EIO;
        }
        if (error != 0) {
            SetSystemError(error, Msg::ReadPvdFailed);
            Close();
            return -3;
        }
        // Only a descriptor that states 2048-byte blocks tells the size.
        m_deviceSectors =
            GetLe16(descriptor.data() + 128) == kCdSectorSize ? GetLe32(descriptor.data() + 80) : 0;
        // The block count at byte 80 is used only when byte 128 states 2048-byte blocks, otherwise
        // the size is 0 sectors; the sector size is 2048 either way.
        m_info.BYTESPERSEC = kCdSectorSize;
    } else {
        std::uint32_t sectorSize = 0;
        // A sector size that cannot be read, or is below 512, falls back to 512.
        m_info.BYTESPERSEC =
            m_device->LogicalSectorSize(sectorSize) == 0 && sectorSize >= 512 ? sectorSize : 512;
    }
    m_layout.Entries.clear();
    // A CD/DVD has no partition table to read, so its layout stays empty.
    if (!cd && ReadLayout() != 0) {
        return -4;
    }
    m_info.SECTORSTOTAL = m_deviceSectors;
    if (m_info.IsFloppy()) {
        if (auto track = FloppyTrackSize(m_info.SECTORSTOTAL)) {
            m_info.BUFFERSIZE = *track;
        }
    } else {
        m_info.BUFFERSIZE = DefaultBlockSize(m_info.SECTORSTOTAL, m_info.BYTESPERSEC);
    }
    std::uint64_t used =
        BuildPartitionList(m_layout, m_kind == kPhysicalDrive, m_info.BYTESPERSEC, m_partitions);
    // For example 1,000,000 sectors × 512 = 512,000,000 bytes, worked out in 64 bits; a table
    // claiming more than that is cut down to it.
    const std::uint64_t totalBytes = m_info.SECTORSTOTAL * m_info.BYTESPERSEC;
    if (m_wholeDiskUsed || used > totalBytes) {
        // Without a table that can be trusted nobody knows where the data ends:
        // skipping unused space must never skip any of it.
        used = totalBytes;
    }
    // On floppies and CD/DVDs every sector counts as used.
    if (m_info.IsFloppy() || cd) {
        m_info.SECTORSUSED = m_info.SECTORSTOTAL;
    } else {
        m_info.SECTORSUSED = used / m_info.BYTESPERSEC;
    }
    if (m_kind == kLogicalDrive) {
        // Read before Close, since ProbeExt2 reads through the open device.
        ReadVolumeFacts();
    }
    if (Close() != 0) {
        return -5;
    }
    return 0;
}

void CDiskDrive::ReadVolumeFacts() {
    m_info.VOLUMENAME.clear();
    m_info.FILESYSTEMNAME.clear();
    m_info.VOLUMESERIAL = 0;
    m_info.FREEDISKSPACE = 0;
    platform::VolumeFacts volume;
    int error = m_system->ProbeVolume(m_name, volume);
    if (error == 0 && !volume.type.empty()) {
        m_info.VOLUMENAME = volume.label;
        m_info.VOLUMESERIAL = VolumeSerial(volume);
        m_info.FILESYSTEMNAME = FileSystemName(volume);
        std::vector<std::string> mountPoints;
        // The free space is taken from the last mount point listed.
        if (m_system->MountPoints(m_name, mountPoints) == 0 && !mountPoints.empty()) {
            if (int spaceError = m_system->FreeSpace(mountPoints.back(), m_info.FREEDISKSPACE);
                spaceError != 0) {
                m_info.FREEDISKSPACE = 0;
                SetSystemError(spaceError, Msg::GetFreeSpaceFailed);
            }
        } else if (m_info.FILESYSTEMNAME == "Linux Ext2/Ext3") {
            // Not mounted: the superblock still tells the free space.
            std::string label = m_info.VOLUMENAME;
            ProbeExt2();
            m_info.VOLUMENAME = label;
            m_info.FILESYSTEMNAME = FileSystemName(volume);
        }
        return;
    }
    // ENODATA, like a probe that found no type, is recorded with code 0; ProbeExt2 is then tried
    // on the raw device.
    SetSystemError(error == ENODATA ? 0 : error, Msg::GetVolumeInfoFailed);
    ProbeExt2();
}

void CDiskDrive::ProbeExt2() {
    std::vector<std::uint8_t> head(2048);
    std::uint32_t done = 0;
    // The first 2048 bytes are read as four 512-byte sectors; any failure leaves m_info unchanged.
    if (SetPosition(0) != 0 || ReadSectors(head.data(), 2048, done, false, 1, 0, 2048 / 512) != 0) {
        return;
    }
    // The superblock begins at byte 1024 of what was read; without its magic value no field is
    // used.
    if (GetLe16(head.data() + 1080) != 0xEF53) {
        return;
    }
    // The 16-byte label is cut at the first NUL and stripped of trailing spaces; an all-space
    // label becomes empty because npos + 1 wraps to 0.
    std::string label(reinterpret_cast<const char*>(head.data() + 1144), 16);
    label = label.substr(0, label.find('\0'));
    label.erase(label.find_last_not_of(' ') + 1);
    m_info.VOLUMENAME = label;
    m_info.VOLUMESERIAL = 0;
    const std::uint32_t logBlockSize = GetLe32(head.data() + 1048);
    // A block size beyond what ext2 allows is damage; the product would overflow.
    m_info.FREEDISKSPACE = logBlockSize <= 16 ? static_cast<std::uint64_t>(GetLe32(head.data() + 1036)) *
                                                    (std::uint64_t{1024} << logBlockSize)
                                              : 0;
    // With partitions known, the first partition's type name replaces the fixed ext name.
    m_info.FILESYSTEMNAME = m_partitions.empty() ? "Linux Ext2/Ext3" : TypeName(m_partitions.front());
}
