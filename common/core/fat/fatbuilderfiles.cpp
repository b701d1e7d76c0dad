// SPDX-License-Identifier: GPL-3.0-or-later
// Copying the system files into the root directory, and the entries and
// counts that complete the file system afterwards.
#include "core/fat/bootfiles.h"
#include "core/fat/fatbootsector.h"
#include "core/fat/fatbuilder.h"
#include "core/fat/fatdirectoryentry.h"
#include "core/fat/fatmessages.h"
#include "platform/file.h"

#include <cerrno>
#include <limits>

int FatBuilder::InstallBootFiles(BootSystemFlags flags, const std::string& folder) {
    if (NeedsLayout()) {
        return 0;
    }
    if (const BootFileSet* set = BootFileSetToInstall(flags)) {
        for (const BootFileSet::File& file : set->files) {
            if (!CopyBootFile(BootFilePath(folder, file.name), file.directoryName)) {
                return 0;
            }
        }
    }
    return FinishVolume();
}

int FatBuilder::CopyBootFile(const std::string& path, std::string_view directoryName) {
    if (NeedsLayout()) {
        return 0;
    }
    platform::File file;
    if (!file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
        m_error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::OpenFailed, path);
        return 0;
    }
    file.AdviseSequential();
    const std::int64_t fileSize = file.Size();
    if (fileSize < 0) {
        m_error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::ReadFromFailed, path);
        return 0;
    }
    if (static_cast<std::uint64_t>(fileSize) > std::numeric_limits<std::uint32_t>::max()) {
        return Fail(kMsgFileTooLarge, path);
    }
    const auto size = static_cast<std::uint32_t>(fileSize);
    const std::uint32_t clusterBytes = m_layout->ClusterBytes();
    const std::uint32_t clusters = size / clusterBytes + (size % clusterBytes != 0 ? 1 : 0);

    // The clusters first: a file that does not fit leaves the disk alone.
    std::vector<std::uint32_t> chain;
    chain.reserve(clusters);
    for (std::uint32_t next = 2; chain.size() < clusters; ++next) {
        next = NextFreeCluster(next);
        if (next > m_layout->LastCluster()) {
            m_error.SetErrorNumber(0, kMsgNoRoomForFile, m_name, path);
            return 0;
        }
        chain.push_back(next);
    }

    // Only whole clusters are written, and no more of them than the file fills.
    std::vector<std::uint8_t> content(std::size_t{clusters} * clusterBytes, 0);
    const std::int64_t got = file.Read(content.data(), size);
    if (got != static_cast<std::int64_t>(size)) {
        const int error = got < 0 ? file.LastError() : EIO;
        m_error.SetError(static_cast<std::uint32_t>(error), Msg::ReadFromFailed, path);
        return 0;
    }
    file.Close();
    AdjustKnownBootFile(std::span<std::uint8_t>(content.data(), size));

    // The slot too: a file the directory has no room for leaves the disk alone.
    std::vector<std::uint8_t> directory;
    std::size_t slot = 0;
    if (!FindDirectorySlot(directory, slot, path)) {
        return 0;
    }
    // Data, then its chain, then the entry that points at them.
    for (std::size_t first = 0; first < chain.size();) {
        std::size_t end = first + 1;
        while (end < chain.size() && chain[end] == chain[end - 1] + 1) {
            ++end;
        }
        const std::span<const std::uint8_t> run(content.data() + first * clusterBytes,
                                                (end - first) * clusterBytes);
        if (!WriteAt(ClusterOffset(chain[first]), run)) {
            return 0;
        }
        first = end;
    }
    for (std::size_t i = 0; i < chain.size(); ++i) {
        SetFatEntry(chain[i], i + 1 < chain.size() ? chain[i + 1] : 0);
    }
    const DirectoryEntry entry =
        MakeDirectoryEntry(directoryName, kSystemFileAttributes, chain.empty() ? 0 : chain.front(), size);
    if (!WriteDirtyFat() || !StoreDirectoryEntry(directory, slot, entry)) {
        return 0;
    }
    return Flush();
}

int FatBuilder::WriteDirtyFat() {
    const std::uint32_t first = m_fat->FirstDirtySector();
    const std::uint32_t end = m_fat->DirtyEndSector();
    if (first == end) {
        return 1;
    }
    const std::span<const std::uint8_t> sectors = m_fat->Bytes().subspan(
        std::size_t{first} * kFatSectorBytes, std::size_t{end - first} * kFatSectorBytes);
    if (!WriteAt((m_layout->FirstFatSector() + first) * kFatSectorBytes, sectors) ||
        !WriteAt((m_layout->SecondFatSector() + first) * kFatSectorBytes, sectors)) {
        return 0;
    }
    m_fat->MarkClean();
    return 1;
}

// Reads the root directory (its whole fixed area on FAT12/16, its one cluster
// on FAT32) and finds its first free slot.
int FatBuilder::FindDirectorySlot(std::vector<std::uint8_t>& directory, std::size_t& slot,
                                  std::string_view forName) {
    directory.assign(std::size_t{m_layout->DirectorySectors()} * kFatSectorBytes, 0);
    if (!ReadAt(ClusterOffset(m_layout->DirectoryCluster()), directory)) {
        return 0;
    }
    for (slot = 0; slot < directory.size(); slot += kDirectoryEntryBytes) {
        if (directory[slot] == kSlotNeverUsed || directory[slot] == kSlotDeleted) {
            return 1;
        }
    }
    m_error.SetErrorNumber(0, kMsgRootDirectoryFull, m_name, std::string(forName));
    return 0;
}

// Puts the entry into the slot (a byte offset in the directory) and writes the
// sector that holds it.
int FatBuilder::StoreDirectoryEntry(std::vector<std::uint8_t>& directory, std::size_t slot,
                                    std::span<const std::uint8_t> entry) {
    std::copy(entry.begin(), entry.end(), directory.begin() + static_cast<std::ptrdiff_t>(slot));
    const std::size_t sector = slot / kFatSectorBytes * kFatSectorBytes;
    return WriteAt(ClusterOffset(m_layout->DirectoryCluster()) + sector,
                   std::span<const std::uint8_t>(directory.data() + sector, kFatSectorBytes));
}

// The volume label entry the boot sector's label asks for, and on FAT32 the
// free cluster count and the hint where free clusters begin.
int FatBuilder::FinishVolume() {
    const DirectoryEntry label = MakeDirectoryEntry(kBootDiskLabel, kAttributeVolumeLabel, 0, 0);
    std::vector<std::uint8_t> directory;
    std::size_t slot = 0;
    if (!FindDirectorySlot(directory, slot, kBootDiskLabel) || !StoreDirectoryEntry(directory, slot, label)) {
        return 0;
    }
    if (m_layout->kind == FatKind::Fat32) {
        std::uint32_t freeClusters = 0;
        for (std::uint32_t cluster = 2; cluster <= m_layout->LastCluster(); ++cluster) {
            freeClusters += m_fat->Get(cluster) == 0 ? 1 : 0;
        }
        const std::uint32_t nextFree = NextFreeCluster(2);
        const FatSector fsInfo =
            BuildFsInfoSector(freeClusters, nextFree <= m_layout->LastCluster() ? nextFree : 0xFFFFFFFF);
        const auto at = [this](std::uint32_t sector) {
            return m_startOffset + std::uint64_t{sector} * kFatSectorBytes;
        };
        if (!WriteAt(at(kFsInfoSector), fsInfo) || !WriteAt(at(kBackupFsInfoSector), fsInfo)) {
            return 0;
        }
    }
    return Flush();
}
