// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/rawimage.h"

#include "core/util/bytes.h"
#include "core/util/sectorrange.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Every raw image is taken to have 512-byte sectors.
constexpr std::uint32_t kSector = 512;

// Byte ranges (exclusive) of the sizes floppy images have.
constexpr std::pair<std::uint64_t, std::uint64_t> kFloppyRanges[] = {
    {358400, 378880},   {727040, 747520},   {808960, 829440},
    {1218560, 1239040}, {1464320, 1484800}, {1710080, 1730560},
};

// Both bounds are exclusive, so a size equal to either end of a range is not a floppy size.
bool IsFloppySize(std::uint64_t size) {
    return std::any_of(std::begin(kFloppyRanges), std::end(kFloppyRanges),
                       [size](const auto& range) { return size > range.first && size < range.second; });
}

bool HasBootSignature(const std::uint8_t* head) {
    return head[510] == 0x55 && head[511] == 0xAA;
}

// A fixed-width text field: up to the first NUL, without trailing blanks.
std::string FieldText(const std::uint8_t* p, std::size_t width) {
    std::size_t n = 0;
    while (n < width && p[n] != 0) {
        ++n;
    }
    while (n > 0 && p[n - 1] == ' ') {
        --n;
    }
    return std::string(reinterpret_cast<const char*>(p), n);
}

void ReadVolumeFacts(const std::uint8_t* head, DriveInfo& info) {
    // Free space is known only for ext2, so it starts at 0. Any boot-sector branch returns before
    // the ext2 test.
    info.FREEDISKSPACE = 0;
    if (HasBootSignature(head)) {
        if (std::memcmp(head + 3, "NTFS", 4) == 0) {
            info.FILESYSTEMNAME = "NTFS";
        } else if (std::memcmp(head + 82, "FAT32", 5) == 0) {
            info.VOLUMENAME = FieldText(head + 71, 11);
            info.VOLUMESERIAL = GetLe32(head + 67);
            info.FILESYSTEMNAME = "FAT32";
        } else {
            info.VOLUMENAME = FieldText(head + 43, 11);
            info.VOLUMESERIAL = GetLe32(head + 39);
            info.FILESYSTEMNAME = FieldText(head + 54, 8);
        }
        return;
    }
    if (head[1080] == 0x53 && head[1081] == 0xEF) {
        // An ext2 superblock at 1024: its label, and free blocks times block size.
        info.FILESYSTEMNAME = "Linux Ext2/Ext3";
        info.VOLUMENAME = FieldText(head + 1144, 16);
        std::uint32_t logBlockSize = GetLe32(head + 1048);
        std::uint64_t freeBlocks = GetLe32(head + 1036);
        // The shift is capped at 20, so the block size is at most 2^30. Multiplied by a 32-bit
        // free-block count, the product stays below 2^62. Example: a shift of 2 gives 4096-byte
        // blocks, and 1000 free blocks give 4096000 bytes.
        if (logBlockSize <= 20) {
            info.FREEDISKSPACE = (1024ull << logBlockSize) * freeBlocks;
        }
    }
}

// A whole disk: the MBR entries that are used, and the used space they cover.
bool ReadMbr(const std::uint8_t* head, std::uint64_t totalSectors, PartitionList& partitions,
             std::uint64_t& used) {
    if (!HasBootSignature(head)) {
        return false;
    }
    // Each of the four slots must carry a boot flag of 0x00 or 0x80. A volume boot sector that
    // merely ends in the boot signature usually fails this check and is treated as a volume
    // instead. Returning here happens before any partition is added.
    for (int i = 0; i < 4; ++i) {
        std::uint8_t boot = head[446 + 16 * i];
        if (boot != 0x00 && boot != 0x80) {
            return false;
        }
    }
    std::uint64_t usedBytes = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* e = head + 446 + 16 * i;
        const SectorRange sectors(GetLe32(e + 8), GetLe32(e + 12), kSector);
        // A slot that starts at sector 0 and is empty counts as unused.
        if (sectors.Start() == 0 && sectors.Empty()) {
            continue;
        }
        CPartitionInfo p;
        p.StartingOffset = sectors.ByteOffset();
        p.PartitionLength = sectors.ByteLength();
        p.PartitionType = e[4];
        p.BootIndicator = e[0];
        AddPartition(partitions, p);
        // The first slot's partition counts from the disk's start; the others add
        // only their lengths.
        usedBytes += i == 0 ? sectors.ByteEnd() : sectors.ByteLength();
    }
    // An MBR that claims more than the image holds must not make readers walk
    // past its end.
    used = std::min(usedBytes / kSector, totalSectors);
    return true;
}

} // namespace

std::uint32_t RawImageBlockSize(std::uint64_t bytes) {
    // Example: 1000000000 bytes gives x = 1000000, which is 1953 whole sectors, i.e. 999936.
    // 100000 bytes gives 0 sectors, raised to 512. Above 1048576000 bytes, the result is capped at
    // 1048576.
    double x = static_cast<double>(bytes) * 0.001;
    if (x > 1048576.0) {
        return 1048576;
    }
    auto sectors = static_cast<std::uint32_t>(std::floor(x / kSector));
    return std::max<std::uint32_t>(sectors, 1) * kSector;
}

void DetectRawImage(std::uint64_t fileSize, std::span<const std::uint8_t> bytes, DriveInfo& info,
                    PartitionList& partitions) {
    // The head is zero-filled, so a short file reads as zeros at the offsets the probes inspect.
    // The ext2 label ends at byte 1160, inside kRawProbeSize.
    std::array<std::uint8_t, kRawProbeSize> head{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), head.size()), head.begin());

    info.Reset();
    partitions.clear();
    info.BYTESPERSEC = kSector;
    info.SECTORSTOTAL = info.SECTORSUSED = fileSize / kSector;

    // A floppy-sized image is not checked for an MBR and never gets partitions.
    if (IsFloppySize(fileSize)) {
        info.DRIVETYPE = kDriveTypeFloppy;
        info.DRIVETYPEICON = kDriveFloppy;
        info.UpdateFloppyFlag();
        info.BUFFERSIZE = FloppyTrackSize(info.SECTORSTOTAL).value_or(RawImageBlockSize(fileSize));
        ReadVolumeFacts(head.data(), info);
        return;
    }
    std::uint64_t used = 0;
    if (ReadMbr(head.data(), info.SECTORSTOTAL, partitions, used)) {
        info.DRIVETYPE = kDriveTypePhysical;
        info.DRIVETYPEICON = kDrivePhysical;
        info.SECTORSUSED = used;
    } else {
        partitions.clear();
        info.DRIVETYPE = kDriveTypeUnknown;
        info.DRIVETYPEICON = kDriveUnknown;
        ReadVolumeFacts(head.data(), info);
    }
    // Non-floppy images always use the size-derived block size, whether or not an MBR was found.
    info.BUFFERSIZE = RawImageBlockSize(fileSize);
}
