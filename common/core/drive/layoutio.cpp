// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a drive's partition layout from the device, and writing the master
// boot record's entries back.
#include "core/drive/diskdrive.h"

#include "core/drive/devicerules.h"
#include "core/partition/partitiontable.h"

#include <cerrno>

int CDiskDrive::ReadLayout() {
    m_layoutNote.clear();
    m_wholeDiskUsed = false;
    if (IsFloppyDevice()) {
        m_layout = DriveLayout();
        return 0;
    }
    std::uint64_t bytes = 0;
    int error = m_device ? m_device->Size(bytes) : EBADF;
    if (error == ENOMEDIUM || (m_device && m_device->NoMedium())) {
        // A drive without medium: no sectors and no partitions, and no failure.
        m_deviceSectors = 0;
        return 0;
    }
    if (error != 0) {
        SetSystemError(error, Msg::GetPartitionInfoFailed);
        Close();
        return -1;
    }
    m_deviceSectors = bytes / m_info.BYTESPERSEC;
    if (m_kind == kLogicalDrive) {
        return ReadVolumeLayout(bytes);
    }
    DiskReader read = [this](std::uint64_t offset, std::span<std::uint8_t> out) {
        std::size_t done = 0;
        int readError = m_device->ReadAt(offset, out.data(), out.size(), done);
        return readError != 0 ? readError : (done == out.size() ? 0 : EIO);
    };
    TableCondition condition;
    if (int readError = ReadPartitionTable(read, m_info.BYTESPERSEC, bytes, m_layout, condition);
        readError != 0) {
        SetSystemError(readError, Msg::GetLayoutFailed);
        Close();
        return -2;
    }
    m_wholeDiskUsed = !condition.hasTable || condition.damaged || FileSystemWithoutPartitions();
    if (condition.damaged) {
        // The refresh goes on: the entries read are listed and the whole disk
        // counts as used. The note says why.
        m_error.SetError(condition.errorCode, condition.problem, m_name);
        m_layoutNote = m_error.Text;
    }
    return 0;
}

// A file system made on the whole disk can end its boot sector with the same
// signature as a partition table, and leave zeros where the entries would be:
// a table that lists nothing. Its data fill the disk, not nothing of it.
bool CDiskDrive::FileSystemWithoutPartitions() {
    for (const CPartitionInfo& entry : m_layout.Entries) {
        if (entry.StartingOffset != 0 || entry.PartitionLength != 0) {
            return false;
        }
    }
    platform::VolumeFacts volume;
    return m_system->ProbeVolume(m_name, volume) == 0 && !volume.type.empty() &&
           volume.partitionTableType.empty();
}

// A volume's layout is its own entry: as its disk's partition table describes
// it, or, for a volume formatted without partitions, made from its file system.
int CDiskDrive::ReadVolumeLayout(std::uint64_t volumeBytes) {
    m_layout = DriveLayout();
    platform::BlockDeviceFacts facts;
    if (m_system->Describe(m_name, facts) != 0) {
        facts = platform::BlockDeviceFacts();
    }
    CPartitionInfo entry;
    entry.PartitionLength = volumeBytes;
    entry.RecognizedPartition = 1;
    bool fromTable = false;
    if (facts.isPartition) {
        entry.StartingOffset = facts.startSector * 512;
        entry.HiddenSectors = static_cast<std::uint32_t>(facts.startSector * 512 / m_info.BYTESPERSEC);
        CDiskDrive disk(*m_system);
        disk.m_name = facts.diskDevicePath;
        disk.m_kind = kPhysicalDrive;
        disk.m_info.BYTESPERSEC = m_info.BYTESPERSEC;
        // Asks for a password only where this drive's own open could.
        disk.m_mayAsk = m_mayAsk;
        if (disk.Open(kGenericRead) == 0) {
            if (disk.ReadLayout() == 0) {
                for (const CPartitionInfo& candidate : disk.m_layout.Entries) {
                    if (!IsExtendedType(candidate.PartitionType) && candidate.PartitionType != 0 &&
                        candidate.StartingOffset == entry.StartingOffset) {
                        entry = candidate;
                        fromTable = true;
                        break;
                    }
                }
            }
            disk.Close();
        }
    }
    if (!fromTable) {
        platform::VolumeFacts volume;
        if (m_system->ProbeVolume(m_name, volume) == 0) {
            entry.PartitionType = PartitionTypeOf(volume, volumeBytes);
        }
    }
    entry.PartitionLength = volumeBytes;
    m_layout.Entries.push_back(entry);
    return 0;
}

int CDiskDrive::SetLayout(const DriveLayout& layout) {
    if (m_kind == kLogicalDrive) {
        return 0;
    }
    // Only the master boot record's four entries are written; entries of the
    // chain of extended boot records must not ask to be rewritten.
    for (std::size_t i = 4; i < layout.Entries.size(); ++i) {
        if (layout.Entries[i].RewritePartition != 0) {
            m_error.SetError(0, Msg::LayoutEntryNotWritable, m_name);
            Close();
            return -1;
        }
    }
    std::array<std::uint8_t, 66> table{};
    int error = 0;
    if (!m_open || !m_device || !(m_access & kGenericWrite)) {
        error = EBADF;
    } else if (!EncodeMbrEntries(layout, m_info.BYTESPERSEC, m_info.GeomHeads, m_info.GeomSectorsPerTrack,
                                 table)) {
        error = EINVAL;
    } else {
        // The boot code and disk signature in front of the table stay as they are.
        error = m_device->WriteAt(446, table.data(), table.size());
        if (error == 0) {
            error = m_device->Flush();
        }
    }
    if (error != 0) {
        SetSystemError(error, error == EROFS ? Msg::WriteProtected : Msg::SetLayoutFailed);
        Close();
        return -1;
    }
    m_layout = layout;
    if (UpdateProperties() != 0) {
        Close();
        return -1;
    }
    return 0;
}

int CDiskDrive::MakePartitionLba(std::size_t index) {
    if (m_kind == kLogicalDrive) {
        return 0;
    }
    DriveLayout copy = m_layout;
    if (index >= copy.Entries.size()) {
        m_error.SetError(0, Msg::SetLayoutFailed, m_name);
        Close();
        return -1;
    }
    copy.Entries[index].PartitionType = LbaPartitionType(copy.Entries[index].PartitionType);
    copy.Entries[index].RewritePartition = 1;
    return SetLayout(copy);
}
