// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/boot/bootcodeplacement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A disk image for the boot tests: sector 0 with our MBR code and one active
// partition, a FAT12, FAT16 or FAT32 file system made by mkfs.fat inside it,
// our boot code put in place the way the boot disk creator does (through the
// placement functions of the core library), and files copied in with mtools.

enum class FatKind : unsigned { Fat12 = 12, Fat16 = 16, Fat32 = 32 };

// The geometry the tests give the BIOS (qemu without CHS translation).
inline constexpr unsigned kBiosHeads = 16;
inline constexpr unsigned kBiosSectorsPerTrack = 63;

struct DiskLayout {
    FatKind fat = FatKind::Fat16;
    std::uint8_t partitionType = 0x0E;
    std::uint32_t partitionStart = 63; // sectors before the partition
    std::uint32_t partitionSectors = 65536;
    unsigned sectorsPerCluster = 4;
    unsigned bpbHeads = kBiosHeads; // the geometry mkfs.fat writes into the BPB
    unsigned bpbSectorsPerTrack = kBiosSectorsPerTrack;
    std::uint32_t sectorsAfter = 0; // free disk space behind the partition
};

// The boot code to put in place: that of a fresh format, or what
// InstallBootCode installs for these boot file flags.
struct BootCodeChoice {
    bool formatTime = false;
    BootSystemFlags flags;
};

struct FileToCopy {
    std::string name; // as mtools takes it: "IO.SYS"
    std::vector<std::uint8_t> content;
};

// What a volume's boot sector says, in sectors from the partition start.
struct VolumeFacts {
    std::uint32_t hiddenSectors = 0;
    std::uint32_t fatStart = 0;
    std::uint32_t fatSectors = 0; // one FAT
    std::uint32_t numberOfFats = 0;
    std::uint32_t dataStart = 0; // cluster 2
    std::uint32_t sectorsPerCluster = 0;
    std::uint8_t media = 0;
};

class BootDisk {
public:
    BootDisk(std::string path, DiskLayout layout) : m_path(std::move(path)), m_layout(layout) {}

    // Creates the image: partition table, file system, boot code.
    bool Create(const BootCodeChoice& code, std::string& error);

    // Creates an image of zeros with our MBR code and an empty partition table.
    bool CreateBlank(std::string& error);

    // Copies the files into the root directory, in this order, marked
    // read-only, hidden and system as the boot disk creator stores them.
    bool Copy(const std::vector<FileToCopy>& files, const std::string& scratchDir, std::string& error);

    // A file's first cluster, as mtools sees it.
    std::optional<std::uint32_t> FirstCluster(const std::string& name, std::string& error) const;

    // FAT32 only: moves data cluster `from` of a chain to the free cluster `to`
    // (both FATs relinked, the old cluster zeroed), so the file lies in pieces.
    bool MoveCluster(std::uint32_t from, std::uint32_t to, std::string& error);

    // FAT32 only: turns FAT mirroring off with the second FAT as the one in
    // use (BPB_ExtFlags 81h, in the boot sector and its backup) and wipes the
    // first FAT, so only a reader that honours the flags finds the chains.
    bool UseOnlySecondFat(std::string& error);

    VolumeFacts ReadVolume() const;

    // Absolute sector number of a data cluster.
    std::uint64_t ClusterSector(std::uint32_t cluster) const;

    // Cuts the image off before this absolute sector.
    bool TruncateAt(std::uint64_t sector, std::string& error);

    std::vector<std::uint8_t> ReadSectors(std::uint64_t sector, std::uint32_t count) const;
    bool WriteSectors(std::uint64_t sector, const std::vector<std::uint8_t>& bytes);

    // Writes partition table entry `slot` of sector 0 (flag, type, start, size).
    bool SetPartitionEntry(unsigned slot, std::uint8_t flag, std::uint8_t type, std::uint32_t start,
                           std::uint32_t sectors);

    const std::string& Path() const { return m_path; }
    std::uint64_t TotalSectors() const;

    // The file system as mtools addresses it: "image@@offset".
    std::string MtoolsTarget() const;

private:
    bool Format(std::string& error);
    bool InstallCode(const BootCodeChoice& code, std::string& error);

    std::string m_path;
    DiskLayout m_layout;
};

// mtools refuses images whose geometry it cannot check; the tests know.
inline const std::vector<std::string> kMtoolsEnv = {"MTOOLS_SKIP_CHECK=1"};
