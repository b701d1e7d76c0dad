// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the disk, formatting the partition and installing the boot code.
#include "core/fat/fatbuilder.h"

#include "core/fat/fatbootsector.h"
#include "core/fat/fatmessages.h"
#include "core/format/valueformatter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>

namespace {

// Four bytes from a generator seeded with the current time.
std::uint32_t SerialFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    // The tick count is narrowed to the generator's 32-bit seed type.
    std::mt19937 generator(static_cast<std::mt19937::result_type>(now));
    std::uint32_t serial = 0;
    for (int i = 0; i < 4; ++i) {
        // Byte i of the serial is the low byte of draw i: the first draw fills bits 0-7, the
        // fourth bits 24-31.
        serial |= (generator() & 0xFFu) << (8 * i);
    }
    return serial;
}

std::vector<std::uint8_t> Zeros(std::uint64_t sectors) {
    // `sectors` counts 512-byte sectors, so Zeros(3) gives 1536 zero bytes.
    return std::vector<std::uint8_t>(static_cast<std::size_t>(sectors) * kFatSectorBytes, 0);
}

} // namespace

FatBuilder::FatBuilder(platform::DeviceSystem& system) : m_system(system), m_serialSource(SerialFromClock) {}

// Closes without flushing and drops any error. Close is the call that reports problems.
FatBuilder::~FatBuilder() {
    if (m_device) {
        m_device->Close();
    }
}

int FatBuilder::Fail(int number, const std::string& argument) {
    // System code 0 marks a message with no system error. Returning 0 lets callers write `return
    // Fail(...)`.
    m_error.SetErrorNumber(0, number, argument);
    return 0;
}

int FatBuilder::Open(const std::string& name) {
    if (m_device) {
        m_device->Close();
        m_device.reset();
    }
    // The name is set before the attempt, so a failure message names the new path. The new device
    // moves into m_device only on success, so a failed Open leaves none open.
    m_name = name;
    std::unique_ptr<platform::BlockDevice> device;
    if (int error = m_system.Open(name, platform::kDeviceRead | platform::kDeviceWrite, device); error != 0) {
        m_error.SetError(static_cast<std::uint32_t>(error),
                         error == EROFS ? Msg::WriteProtected : Msg::OpenFailed, name);
        return 0;
    }
    m_device = std::move(device);
    return 1;
}

int FatBuilder::SetPartitionFacts(const CPartitionInfo& entry, std::uint32_t bytesPerSector,
                                  std::uint32_t sectorsPerTrack, std::uint32_t heads) {
    // New facts drop any earlier layout and FAT, so a later step cannot act on the format of
    // another partition.
    m_hiddenSectors = entry.HiddenSectors;
    m_startOffset = entry.StartingOffset;
    m_type = entry.PartitionType;
    m_length = entry.PartitionLength;
    m_bytesPerSector = bytesPerSector;
    m_sectorsPerTrack = sectorsPerTrack;
    m_heads = heads;
    m_kind = FatKindOfPartitionType(entry.PartitionType);
    m_layout.reset();
    m_fat.reset();
    // Types that give no FAT kind are reported with their number and the disk name.
    if (!m_kind) {
        m_error.SetErrorNumber(0, kMsgNotFatType, m_type, m_name);
        return 0;
    }
    return 1;
}

int FatBuilder::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    // With no device open, the write counts as failing with EBADF.
    int error = m_device ? m_device->WriteAt(offset, bytes.data(), bytes.size()) : EBADF;
    if (error == 0) {
        return 1;
    }
    const auto code = static_cast<std::uint32_t>(error);
    // Removal is checked first, so a pulled drive is reported as removed even when the error was
    // EROFS.
    if (m_device && !m_device->StillPresent()) {
        m_error.SetError(code, Msg::DriveRemoved, m_name);
    } else if (error == EROFS) {
        m_error.SetError(code, Msg::WriteProtected, m_name);
    } else {
        m_error.SetError(code, Msg::WriteToFailed, m_name);
    }
    return 0;
}

int FatBuilder::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    int error = m_device ? m_device->ReadAt(offset, bytes.data(), bytes.size(), done) : EBADF;
    // A short read counts as a failure, like a write error.
    if (error == 0 && done != bytes.size()) {
        error = EIO; // the device ends before the sectors asked for
    }
    if (error == 0) {
        return 1;
    }
    const auto code = static_cast<std::uint32_t>(error);
    if (m_device && !m_device->StillPresent()) {
        m_error.SetError(code, Msg::DriveRemoved, m_name);
    } else {
        m_error.SetError(code, Msg::ReadFromFailed, m_name);
    }
    return 0;
}

int FatBuilder::Flush() {
    const int error = m_device ? m_device->Flush() : EBADF;
    if (error != 0) {
        m_error.SetError(static_cast<std::uint32_t>(error), Msg::WriteToFailed, m_name);
        return 0;
    }
    return 1;
}

int FatBuilder::FormatPartition() {
    if (!m_kind) {
        return Fail(kMsgNotFormatted, m_name);
    }
    // Clearing first keeps NeedsLayout failing unless this format completes.
    m_layout.reset();
    m_fat.reset();
    const std::optional<FatLayout> layout = ComputeFatLayout(*m_kind, m_startOffset, m_length);
    if (!layout) {
        CValueFormatter sizes;
        m_error.SetErrorNumber(0, kMsgNoFatLayout, FatKindName(*m_kind), sizes.Size(m_length));
        return 0;
    }
    std::uint64_t deviceBytes = 0;
    // The disk-size check is skipped when the device cannot report its size.
    if (m_device && m_device->Size(deviceBytes) == 0 && m_startOffset + m_length > deviceBytes) {
        return Fail(kMsgPartitionBeyondDisk, m_name);
    }
    // A new serial number is drawn for each format.
    BootSectorFacts facts{m_sectorsPerTrack, m_heads, m_hiddenSectors, m_serialSource()};
    const FatSector bootSector = BuildBootSector(*layout, facts);
    FatTable fat(layout->kind, layout->fatSectors);
    if (layout->kind == FatKind::Fat32) {
        // Marking the root directory's cluster as a one-cluster chain keeps NextFreeCluster from
        // handing it out. FAT12/16 keep their root directory outside the cluster area, so they
        // need no such mark.
        fat.Set(layout->DirectoryCluster(), fat.EndOfChain()); // the root directory's one cluster
    }
    // The FAT is stored before writing because FormatFat1216 and FormatFat32 take its bytes from
    // m_fat.
    m_fat = std::move(fat);
    const int written = layout->kind == FatKind::Fat32 ? FormatFat32(*layout, bootSector)
                                                       : FormatFat1216(*layout, bootSector);
    if (!written || !Flush()) {
        m_fat.reset();
        return 0;
    }
    // The FAT counts as clean only after both copies are written and flushed. m_layout is set only
    // here, on success.
    m_fat->MarkClean();
    m_layout = layout;
    return 1;
}

// The sectors are written in an order that leaves the boot sector for last: a
// partition whose format was cut short has none that claims a file system.
// The whole reserved region and the whole root directory are cleared first:
// what the disk held before must not look like directory entries or like the
// signature of another file system.
int FatBuilder::FormatFat1216(const FatLayout& layout, std::span<const std::uint8_t> bootSector) {
    const std::uint64_t start = m_startOffset;
    const std::span<const std::uint8_t> fat = m_fat->Bytes();
    // Sector 1 is counted from the partition start. FAT and directory sector numbers from the
    // layout are multiplied directly, so they count from the disk's first byte, as the layout was
    // computed with the partition's start offset.
    return WriteAt(start + kFatSectorBytes, Zeros(layout.reservedSectors - 1)) &&
           WriteAt(layout.FirstFatSector() * kFatSectorBytes, fat) &&
           WriteAt(layout.SecondFatSector() * kFatSectorBytes, fat) &&
           WriteAt(layout.RootDirectorySector() * kFatSectorBytes, Zeros(layout.DirectorySectors())) &&
           WriteAt(start, bootSector);
}

int FatBuilder::FormatFat32(const FatLayout& layout, std::span<const std::uint8_t> bootSector) {
    const std::uint64_t start = m_startOffset;
    const auto at = [start](std::uint32_t sector) { return start + std::uint64_t{sector} * kFatSectorBytes; };
    // The root directory takes the first cluster.
    const FatSector fsInfo = BuildFsInfoSector(layout.clusterCount - 1, layout.DirectoryCluster() + 1);
    const FatSector second = BuildFormatSecondBootSector();
    const std::span<const std::uint8_t> fat = m_fat->Bytes();
    // The backups at sectors 6-8 go out before the FATs. The primary boot sector still comes last,
    // as in FormatFat1216.
    return WriteAt(at(1), Zeros(layout.reservedSectors - 1)) && WriteAt(at(kFsInfoSector), fsInfo) &&
           WriteAt(at(kSecondBootSector), second) && WriteAt(at(kBackupBootSector), bootSector) &&
           WriteAt(at(kBackupFsInfoSector), fsInfo) && WriteAt(at(kBackupSecondBootSector), second) &&
           WriteAt(layout.FirstFatSector() * kFatSectorBytes, fat) &&
           WriteAt(layout.SecondFatSector() * kFatSectorBytes, fat) &&
           WriteAt(layout.RootDirectorySector() * kFatSectorBytes, Zeros(layout.DirectorySectors())) &&
           WriteAt(start, bootSector);
}

int FatBuilder::InstallBootCode(BootSystemFlags flags) {
    if (!m_kind) {
        return Fail(kMsgNotFormatted, m_name);
    }
    FatSector sector0{};
    // The MBR code is written before the partition's boot sector is checked, so a failed check
    // leaves the new MBR in place.
    if (!ReadAt(0, sector0)) {
        return 0;
    }
    PlaceMbrCode(sector0);
    if (!WriteAt(0, sector0)) {
        return 0;
    }
    FatSector boot{};
    if (!ReadAt(m_startOffset, boot)) {
        return 0;
    }
    if (!IsUsableBootSector(boot)) {
        m_error.SetError(0, Msg::InvalidMbrSignature, m_name);
        return 0;
    }
    if (*m_kind != FatKind::Fat32) {
        PlaceFat1216BootCode(boot, flags);
        // Flush runs only when the write succeeded, since && stops at the first 0.
        return WriteAt(m_startOffset, boot) && Flush();
    }
    FatSector second{};
    PlaceFat32BootCode(boot, second, flags);
    // Locations of the second sector and the backups come from the boot sector as read from disk.
    const Fat32BootCodeSectors where = Fat32BootCodeLocations(boot);
    const auto at = [this](std::uint32_t sector) {
        return m_startOffset + std::uint64_t{sector} * kFatSectorBytes;
    };
    return WriteAt(m_startOffset, boot) && WriteAt(at(where.second), second) &&
           WriteAt(at(where.backupBoot), boot) && WriteAt(at(where.backupSecond), second) && Flush();
}

int FatBuilder::Close() {
    // The FAT is dropped even when no device is open.
    m_fat.reset();
    if (!m_device) {
        return 1;
    }
    // Both flush and close are attempted. When both fail, the close error is the one reported.
    const int flushError = m_device->Flush();
    const int closeError = m_device->Close();
    m_device.reset();
    if (flushError != 0 || closeError != 0) {
        m_error.SetError(static_cast<std::uint32_t>(closeError != 0 ? closeError : flushError),
                         Msg::CloseFailed, m_name);
        return 0;
    }
    return 1;
}

bool FatBuilder::NeedsLayout() {
    // Returns true when FormatPartition has not succeeded, recording the message so a caller can
    // stop at once.
    if (m_layout && m_fat) {
        return false;
    }
    Fail(kMsgNotFormatted, m_name);
    return true;
}

std::uint64_t FatBuilder::ClusterOffset(std::uint32_t cluster) const {
    return m_layout ? m_layout->ClusterOffset(cluster) : 0;
}

std::uint32_t FatBuilder::NextFreeCluster(std::uint32_t from) const {
    if (!m_layout || !m_fat) {
        return 0;
    }
    const std::uint32_t end = m_layout->LastCluster() + 1;
    // The search starts no lower than 2, because FAT entries 0 and 1 are not clusters. It ends one
    // past the last cluster, which is what the call returns when nothing is free. With no format,
    // the result is 0.
    return m_fat->NextFree(std::max<std::uint32_t>(from, 2), end);
}

void FatBuilder::SetFatEntry(std::uint32_t cluster, std::uint32_t value) {
    if (m_fat) {
        // A value of 0 is stored as end of chain, so this call never marks a cluster free.
        m_fat->Set(cluster, value == 0 ? m_fat->EndOfChain() : value);
    }
}
