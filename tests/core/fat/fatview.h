// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/tempdir.h"

#include <cstdint>
#include <string>
#include <vector>

// A FAT file system read straight from a disk file for tests: the boot
// sector's fields, FAT entries and root directory slots decoded here by hand,
// not by the code under test.
class FatView {
public:
    struct Slot {
        std::string name; // 11 characters as stored
        std::uint8_t attributes = 0;
        std::uint32_t firstCluster = 0;
        std::uint32_t size = 0;
        bool timesZero = true;
    };

    // The file system in the partition that starts at `partitionSector`.
    FatView(const std::string& diskFile, std::uint64_t partitionSector)
        : m_disk(ReadWholeFile(diskFile)), m_start(partitionSector) {}

    const std::uint8_t* Sector(std::uint64_t partitionRelative) const {
        return m_disk.data() + (m_start + partitionRelative) * 512;
    }
    std::uint32_t U8(std::size_t at) const { return Sector(0)[at]; }
    std::uint32_t U16(std::size_t at) const { return Sector(0)[at] | (Sector(0)[at + 1] << 8); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }
    std::string Text(std::size_t at, std::size_t length) const {
        return std::string(reinterpret_cast<const char*>(Sector(0) + at), length);
    }

    std::uint32_t Reserved() const { return U16(14); }
    std::uint32_t FatSectors() const { return U16(22) != 0 ? U16(22) : U32(36); }
    std::uint32_t TotalSectors() const { return U16(19) != 0 ? U16(19) : U32(32); }
    std::uint32_t SectorsPerCluster() const { return U8(13); }
    std::uint32_t RootSectors() const { return U16(17) * 32 / 512; }
    std::uint32_t DataSector() const { return Reserved() + 2 * FatSectors() + RootSectors(); }
    std::uint32_t Clusters() const { return (TotalSectors() - DataSector()) / SectorsPerCluster(); }
    // 12, 16 or 32, by the cluster count as every reader decides it.
    unsigned Bits() const {
        if (U16(22) == 0) {
            return 32;
        }
        return Clusters() < 4085 ? 12 : 16;
    }

    // Entry `cluster` of FAT copy `copy` (0 or 1).
    std::uint32_t Entry(std::uint32_t cluster, unsigned copy = 0) const {
        const std::uint8_t* fat = Sector(Reserved() + copy * FatSectors());
        switch (Bits()) {
        case 12: {
            const std::size_t at = cluster + cluster / 2;
            const std::uint32_t pair = fat[at] | (fat[at + 1] << 8);
            return cluster % 2 ? pair >> 4 : pair & 0xFFF;
        }
        case 16:
            return fat[cluster * 2] | (fat[cluster * 2 + 1] << 8);
        default:
            return (fat[cluster * 4] | (fat[cluster * 4 + 1] << 8) | (fat[cluster * 4 + 2] << 16) |
                    (static_cast<std::uint32_t>(fat[cluster * 4 + 3]) << 24)) &
                   0x0FFFFFFF;
        }
    }
    bool EndOfChain(std::uint32_t value) const {
        return value >= (Bits() == 12 ? 0xFF8u : Bits() == 16 ? 0xFFF8u : 0x0FFFFFF8u);
    }
    // The clusters of a chain from `first`, as the FAT links them.
    std::vector<std::uint32_t> Chain(std::uint32_t first) const {
        std::vector<std::uint32_t> chain;
        for (std::uint32_t c = first; c >= 2 && chain.size() <= Clusters(); c = Entry(c)) {
            chain.push_back(c);
            if (EndOfChain(Entry(c))) {
                break;
            }
        }
        return chain;
    }
    // Partition-relative first sector of a data cluster.
    std::uint64_t ClusterSector(std::uint32_t cluster) const {
        return DataSector() + std::uint64_t{cluster - 2} * SectorsPerCluster();
    }
    std::uint64_t RootSector() const {
        return Bits() == 32 ? ClusterSector(U32(44)) : Reserved() + 2 * FatSectors();
    }
    Slot RootSlot(unsigned index) const {
        const std::uint8_t* e = Sector(RootSector()) + index * 32;
        Slot slot;
        slot.name.assign(reinterpret_cast<const char*>(e), 11);
        slot.attributes = e[11];
        slot.firstCluster = static_cast<std::uint32_t>(e[26] | (e[27] << 8)) |
                            (static_cast<std::uint32_t>(e[20] | (e[21] << 8)) << 16);
        slot.size = e[28] | (e[29] << 8) | (e[30] << 16) | (static_cast<std::uint32_t>(e[31]) << 24);
        for (int i = 13; i < 26; ++i) {
            slot.timesZero = slot.timesZero && (i == 20 || i == 21 || e[i] == 0);
        }
        return slot;
    }
    // The bytes of a file by its chain, cut to its size.
    std::vector<std::uint8_t> FileBytes(const Slot& slot) const {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t c : Chain(slot.firstCluster)) {
            const std::uint8_t* data = Sector(ClusterSector(c));
            bytes.insert(bytes.end(), data, data + SectorsPerCluster() * 512);
        }
        bytes.resize(slot.size);
        return bytes;
    }
    std::vector<std::uint8_t> Bytes(std::uint64_t partitionRelative, std::uint64_t sectors) const {
        const std::uint8_t* first = Sector(partitionRelative);
        return std::vector<std::uint8_t>(first, first + sectors * 512);
    }

private:
    std::vector<std::uint8_t> m_disk;
    std::uint64_t m_start;
};
