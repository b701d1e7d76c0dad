// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/boot/bootcodeplacement.h"
#include "core/errors/errorinfo.h"
#include "core/fat/fatkind.h"
#include "core/fat/fatlayout.h"
#include "core/fat/fattable.h"
#include "core/records/partitioninfo.h"
#include "platform/devicesystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct BootFileSet;

// Writes a FAT12, FAT16 or FAT32 file system into the first partition of a
// whole disk, installs our boot code and copies the system files into its root
// directory, all by raw writes to the disk. The order of use: Open,
// SetPartitionFacts, FormatPartition, InstallBootCode, InstallBootFiles, Close.
//
// Every operation returns 1 on success and 0 on failure with the text in
// Error(); it stops at the first failure and leaves on the disk what it has
// written so far.
class FatBuilder {
public:
    explicit FatBuilder(platform::DeviceSystem& system);
    ~FatBuilder();
    FatBuilder(const FatBuilder&) = delete;
    FatBuilder& operator=(const FatBuilder&) = delete;

    // Opens the disk at `name` (a device path) for reading and writing.
    int Open(const std::string& name);
    // The partition to work in: its 32-byte record (start, length, hidden
    // sectors, type, which gives the FAT kind), the sector size (512) and the
    // geometry the boot sector records.
    int SetPartitionFacts(const CPartitionInfo& entry, std::uint32_t bytesPerSector,
                          std::uint32_t sectorsPerTrack, std::uint32_t heads);
    // Writes the boot region, both FATs and an empty root directory, and
    // flushes. The FAT stays in memory for the files copied afterwards.
    int FormatPartition();
    // Puts our MBR code into sector 0 and the loader of the flagged system into
    // the partition's boot sector (with FAT32 also its second sector and both
    // backup copies). Fails with message 130 when the partition's first sector
    // is no boot sector of 512-byte sectors.
    int InstallBootCode(BootSystemFlags flags);
    // Copies the files of the system the flags name (NT before MS-DOS before IBM
    // PC-DOS) from `folder`, then stores the volume label entry after them and,
    // with FAT32, the free cluster count. Needs FormatPartition first.
    int InstallBootFiles(BootSystemFlags flags, const std::string& folder);
    // Copies one file into the root directory under its 11-character name,
    // marked read-only, hidden and system: its clusters are the next free ones
    // (one run on a fresh file system), its entry the first free slot.
    int CopyBootFile(const std::string& path, std::string_view directoryName);
    // Flushes and closes the disk; closing a closed builder succeeds.
    int Close();

    // Cluster operations on the file system FormatPartition made.

    // The byte offset of a cluster on the disk (the directory cluster gives the
    // root directory).
    std::uint64_t ClusterOffset(std::uint32_t cluster) const;
    // The first free cluster from `from` on; one past the last cluster when no
    // cluster is free.
    std::uint32_t NextFreeCluster(std::uint32_t from) const;
    // Sets a FAT entry in memory; 0 ends the chain.
    void SetFatEntry(std::uint32_t cluster, std::uint32_t value);

    const CErrorInfo& Error() const { return m_error; }
    const std::string& Name() const { return m_name; }
    std::optional<FatKind> Kind() const { return m_kind; }
    const std::optional<FatLayout>& Layout() const { return m_layout; }
    const FatTable* Fat() const { return m_fat ? &*m_fat : nullptr; }

    // Where volume serial numbers come from (the clock, unless a test sets one).
    void SetSerialSource(std::function<std::uint32_t()> source) { m_serialSource = std::move(source); }

private:
    int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    int ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes);
    int Flush();
    int FormatFat1216(const FatLayout& layout, std::span<const std::uint8_t> bootSector);
    int FormatFat32(const FatLayout& layout, std::span<const std::uint8_t> bootSector);
    int WriteDirtyFat();
    int FindDirectorySlot(std::vector<std::uint8_t>& directory, std::size_t& slot, std::string_view forName);
    int StoreDirectoryEntry(std::vector<std::uint8_t>& directory, std::size_t slot,
                            std::span<const std::uint8_t> entry);
    int FinishVolume();
    int Fail(int number, const std::string& argument);
    bool NeedsLayout();

    platform::DeviceSystem& m_system;
    std::unique_ptr<platform::BlockDevice> m_device;
    std::string m_name;
    CErrorInfo m_error;

    // Partition facts.
    std::uint32_t m_hiddenSectors = 0;
    std::uint64_t m_startOffset = 0;
    std::uint8_t m_type = 0;
    std::uint64_t m_length = 0;
    std::uint32_t m_bytesPerSector = 512;
    std::uint32_t m_sectorsPerTrack = 0;
    std::uint32_t m_heads = 0;
    std::optional<FatKind> m_kind;

    std::optional<FatLayout> m_layout;
    std::optional<FatTable> m_fat;
    std::function<std::uint32_t()> m_serialSource;
};
