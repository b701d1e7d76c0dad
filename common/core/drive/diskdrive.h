// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"
#include "core/format/progresscounter.h"
#include "core/partition/drivelayout.h"
#include "core/records/driveinfo.h"
#include "core/records/partitioninfo.h"
#include "platform/devicesystem.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Access masks of Open.
inline constexpr std::uint32_t kGenericRead = 0x80000000;
inline constexpr std::uint32_t kGenericWrite = 0x40000000;

enum DriveKind : std::uint32_t {
    kLogicalDrive = 1,  // a volume: a partition, or a whole device formatted without partitions
    kPhysicalDrive = 2, // a whole disk
};

// The six texts the storage stack tells about a physical drive.
struct StorageProperties {
    std::string bus;
    std::string media; // "Removable Media" or "Fixed Media"
    std::string vendor;
    std::string product;
    std::string revision;
    std::string serial;
};

// The block buffer BeginTransfer hands to its caller, aligned for direct I/O.
struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};
using TransferBuffer = std::unique_ptr<std::uint8_t[], FreeDeleter>;

// One drive: a volume (logical drive, named by its device path such as
// /dev/sdb1) or a whole disk (physical drive, /dev/sdb). It holds the state of
// its open device, its description (DriveInfo), its partition list and layout,
// an error record and a progress counter. Drive objects are values: lists hold
// copies, and an operation works on a copy of a list entry. A copy shares the
// open device of its original and starts with a fresh progress counter.
//
// Every operation returns 0 on success and a negative number that tells the
// failing step; the message is then in Error(). Settings (the retry count, the
// protection of the system disk) come in as arguments from the caller.
class CDiskDrive {
public:
    // A drive reaches its device only through `system`, which must outlive it and
    // its copies (they share it).
    explicit CDiskDrive(platform::DeviceSystem& system);
    CDiskDrive(const CDiskDrive& other);
    CDiskDrive& operator=(const CDiskDrive& other);
    ~CDiskDrive();

    // Description and refresh.

    // Describes a volume: 0; -1 the device is not known to the system; -2 a
    // network device; -3 a CD/DVD drive.
    int InitLogical(const std::string& devicePath);
    // Describes a whole disk. `number` is its position in the enumeration; when
    // not given, it is looked up. `devices`, where the caller has just listed
    // them, is the system's list, so that it is not read again. 0; -1 open;
    // -2 QueryDriveLetters; -3 QueryStorageProperties; -4 close.
    int InitPhysical(const std::string& devicePath, int number = -1,
                     const std::vector<platform::BlockDeviceFacts>* devices = nullptr);
    // Re-reads sizes, partitions and volume facts: 0; -1 open; -2 floppy
    // geometry; -3 CD/DVD volume descriptor; -4 partition information; -5 close.
    //
    // Only with `mayAsk` (an operation is about to use the drive) may the
    // desktop's disk service ask the user for a password. Without it, a drive
    // that opens only once the user has given one is described from what the
    // system tells without opening it: its size and sector size, no partitions,
    // all of it counting as used, no volume facts; NeedsAuthorisation() then
    // says so, and the refresh succeeds.
    int Refresh(bool mayAsk = false);
    // The kernel names of the volumes on this disk, one blank between; from
    // `devices` where given, else from the system's list.
    int QueryDriveLetters(const std::vector<platform::BlockDeviceFacts>* devices = nullptr);
    int QueryStorageProperties(StorageProperties& properties);

    // Sector I/O.

    // Opens the device with kGenericRead, kGenericWrite or both: 0; -1 the
    // protection refuses to write to the running system's disk (nothing is
    // touched, nobody is asked for a password); -2 the open failed. Where the
    // process may not open the device itself, the desktop's disk service may
    // ask the user for a password.
    int Open(std::uint32_t access);
    // 0; -2 the close failed. Closing a closed drive succeeds.
    int Close();
    // Restarts the progress counter for a transfer of SectorsToProcess sectors.
    // With `allocate` the block buffer (BUFFERSIZE bytes) is returned too.
    TransferBuffer BeginTransfer(bool allocate = false);
    // Reads `bytes` bytes at the current position in up to `attempts` tries;
    // `sector` and `count` name the sectors in messages. 0; -1 unreadable: the
    // buffer holds the bad sector marker and, with `skip`, the position has moved
    // past the block and `bytesRead` reports it as read; -2 the drive or its
    // medium has gone (nothing is skipped: the caller stops).
    int ReadSectors(void* buffer, std::uint32_t bytes, std::uint32_t& bytesRead, bool skip, int attempts,
                    std::uint64_t sector, std::uint32_t count);
    // Writes `bytes` bytes at the current position: 0; -1 failed (no retry).
    int WriteSectors(const void* buffer, std::uint32_t bytes, std::uint32_t& bytesWritten,
                     std::uint64_t sector, std::uint32_t count);
    // Moves the position of the open device (for callers that skip sectors).
    int SetPosition(std::uint64_t byteOffset);
    // Has the device write what the system and the drive still hold (before
    // reading a write back): 0, or -1 with the text.
    int Flush();
    int LockVolume();
    int UnlockVolume();
    int DismountVolume();
    // Makes the system re-read the partition table after raw writes.
    int UpdateProperties();
    // Unmounts the volumes after raw writes: 0; -1 to -4 the failing step.
    int DismountVolumes();
    int QueryFloppyGeometry();

    // Partition table.

    // Reads the layout of the open device: 0; -1 size; -2 layout.
    int ReadLayout();
    // Writes the four entries of the master boot record of `layout` to the open
    // disk and has the system re-read it: 0 or -1.
    int SetLayout(const DriveLayout& layout);
    // Gives entry `index` its LBA type and writes the layout: 0 or -1.
    int MakePartitionLba(std::size_t index);

    // Floppy tracks; nothing (0) on drives that are not floppy drives.

    // Formats one track of a disk with `cylinders` cylinders of `sectorsPerTrack`
    // sectors. A non-empty `badSectors` (one entry per sector position, 1 for a
    // sector to recreate as unreadable) gives those positions sector number 0.
    // 0 or -1.
    int FormatTrack(std::uint32_t cylinder, std::uint32_t head, std::uint32_t cylinders,
                    std::uint32_t sectorsPerTrack, const std::vector<std::uint32_t>& badSectors);
    // Reads `bytes` bytes back from the current position: 0 or -1.
    int VerifyTrack(std::uint32_t bytes, std::uint32_t cylinder, std::uint32_t head,
                    std::uint32_t firstSector, std::uint32_t count);
    // True when the last FormatTrack went through the system's floppy driver,
    // which numbers the sectors itself and so cannot recreate unreadable ones
    // (the caller says so once with Msg::BadSectorsNotRecreated).
    bool FormatsThroughDriver() const { return m_formatByDriver; }

    // State.

    const std::string& Name() const { return m_name; }
    const std::string& DriveLetters() const { return m_driveLetters; }
    // The kernel name of the device ("sdb1"), the last part of its device path.
    std::string KernelName() const;
    int PhysicalNumber() const { return m_physicalNumber; }
    DriveKind Kind() const { return m_kind; }
    bool IsOpen() const { return m_open; }
    bool IsFloppyDevice() const;
    // The protection of the running system's disk; callers copy their setting in
    // before opening for writing. On by default.
    void SetProtect(bool protect) { m_protect = protect; }
    // Why the used sectors are the whole disk although the disk has a partition
    // table (a damaged table); empty for a sound table.
    const std::string& LayoutNote() const { return m_layoutNote; }
    // True when the drive opens only through the desktop's disk service once
    // the user gives a password, as the last look at it found (the listing, a
    // refresh, an open). Front ends mark such drives; their facts are those a
    // refresh finds without opening them.
    bool NeedsAuthorisation() const { return m_needsAuthorisation; }
    void SetNeedsAuthorisation(bool needs) { m_needsAuthorisation = needs; }

    DriveInfo& Info() { return m_info; }
    const DriveInfo& Info() const { return m_info; }
    PartitionList& Partitions() { return m_partitions; }
    const PartitionList& Partitions() const { return m_partitions; }
    DriveLayout& Layout() { return m_layout; }
    const DriveLayout& Layout() const { return m_layout; }
    CErrorInfo& Error() { return m_error; }
    const CErrorInfo& Error() const { return m_error; }
    ProgressCounter& Progress() { return m_progress; }
    const ProgressCounter& Progress() const { return m_progress; }
    platform::DeviceSystem& System() const { return *m_system; }

private:
    int RefreshOpened();
    // The facts of a drive that cannot be opened without asking the user.
    int DescribeWithoutOpening();
    int ReadVolumeLayout(std::uint64_t volumeBytes);
    // A physical drive whose table lists nothing holds a file system made on
    // the whole disk.
    bool FileSystemWithoutPartitions();
    void ReadVolumeFacts();
    void ProbeExt2();
    bool FailedAsGone(int error);
    void SetSystemError(int error, Msg id);

    platform::DeviceSystem* m_system;
    bool m_open = false;
    std::uint32_t m_access = 0;
    bool m_protect = true;
    std::string m_name;
    std::string m_devicePath; // the device's sysfs folder
    std::string m_driveLetters;
    int m_physicalNumber = 0;
    std::shared_ptr<platform::BlockDevice> m_device;
    DriveKind m_kind = kLogicalDrive;
    CErrorInfo m_error;
    ProgressCounter m_progress;
    DriveLayout m_layout;
    std::uint64_t m_deviceSectors = 0;
    std::string m_layoutNote;
    bool m_wholeDiskUsed = false; // no partition table, or one that cannot be trusted
    bool m_formatByDriver = false;
    bool m_rawFormatUnavailable = false;
    bool m_needsAuthorisation = false;
    // While false (during a refresh that may not ask, and the look of
    // InitPhysical), opening never lets anyone be asked for a password. Not
    // copied: it belongs to the call that runs.
    bool m_mayAsk = true;
    int m_openError = 0; // the system's answer to the last Open

    DriveInfo m_info;
    PartitionList m_partitions;
};

using DriveList = std::vector<CDiskDrive>;

// Lists the volumes the user may read (partitions, floppy drives, and whole
// devices formatted without partitions), by the process's own rights or through
// the desktop's disk service; drives that need the user's password for it are
// marked (NeedsAuthorisation). Nobody is asked for a password while listing.
// With `show` 0 the list stays empty.
// 0, or -1 with message 156 in `error` when the system's list cannot be read.
int EnumerateLogicalDrives(DriveList& list, int show, CErrorInfo& error, platform::DeviceSystem& system);
// Lists the whole disks the user may read, as EnumerateLogicalDrives says,
// numbered by their position in the order of kernel names. With `show` 0 the list stays empty. 0, or -1 with
// the failing drive's message in `error` (the drives found before it stay listed).
int EnumeratePhysicalDrives(DriveList& list, int show, CErrorInfo& error, platform::DeviceSystem& system);
// The one drive of that list for which `wanted(device path, number)` holds,
// described alone: the other disks are numbered, not opened. 1 when found, 0
// when no readable drive is wanted (or `show` is 0), -1 with the drive's message
// in `error` when the wanted one cannot be described.
int FindPhysicalDrive(const std::function<bool(const std::string&, int)>& wanted, int show, CDiskDrive& drive,
                      CErrorInfo& error, platform::DeviceSystem& system);
