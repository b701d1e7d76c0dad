// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A run of sectors: the first one, counted from 1 as users see them, and how
// many.
struct SectorRun {
    std::uint64_t first = 1;
    std::uint64_t count = 0;

    std::uint64_t Last() const { return first + count - 1; }
    bool operator==(const SectorRun&) const = default;
};

// The sectors whose contents, read back after a write, differ from what was
// written, for the front end to show the way it shows bad sectors. Runs rather
// than single sectors: a disk that drops writes can differ in millions of
// sectors at once.
class DifferingSectors {
public:
    DifferingSectors() = default;
    // `runs` ascending and apart from each other.
    DifferingSectors(std::vector<SectorRun> runs, std::uint32_t bytesPerSector,
                     std::uint64_t sectorsCompared);

    bool Empty() const { return m_runs.empty(); }
    const std::vector<SectorRun>& Runs() const { return m_runs; }
    std::uint32_t BytesPerSector() const { return m_bytesPerSector; }
    std::uint64_t SectorsCompared() const { return m_sectorsCompared; }
    std::uint64_t SectorCount() const;
    // Their share of the sectors compared, 0 to 100.
    double Percent() const;

    // The list as text: the title, the summary (how many of how many, with
    // sizes and percent), the column titles and one row per run (its sectors
    // and the byte offset of its first).
    std::string Text() const;

    bool operator==(const DifferingSectors&) const = default;

private:
    std::vector<SectorRun> m_runs;
    std::uint32_t m_bytesPerSector = 512;
    std::uint64_t m_sectorsCompared = 0;
};
