// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/frontend/differingsectors.h"

#include "core/format/valueformatter.h"
#include "core/frontend/uitext.h"

#include <utility>

// The runs are kept as given, neither sorted nor merged, so the row order is the caller's.
DifferingSectors::DifferingSectors(std::vector<SectorRun> runs, std::uint32_t bytesPerSector,
                                   std::uint64_t sectorsCompared)
    : m_runs(std::move(runs)), m_bytesPerSector(bytesPerSector), m_sectorsCompared(sectorsCompared) {}

std::uint64_t DifferingSectors::SectorCount() const {
    std::uint64_t count = 0;
    for (const SectorRun& run : m_runs) {
        // For runs {1, 3} and {10, 2} the count is 5.
        count += run.count;
    }
    return count;
}

double DifferingSectors::Percent() const {
    if (m_sectorsCompared == 0) {
        return 0.0;
    }
    // For example, 5 differing sectors out of 1000 compared gives 0.5, shown as "0.50 %".
    return static_cast<double>(SectorCount()) * 100.0 / static_cast<double>(m_sectorsCompared);
}

std::string DifferingSectors::Text() const {
    const CValueFormatter plain;
    const std::uint64_t count = SectorCount();
    std::string text = UiText(Msg::DifferingSectorsTitle) + "\n";
    // This reuses the bad-sector summary message. Both sizes go through a default formatter, so
    // this list never uses the floppy form.
    text += UiText(Msg::BadSectorsSummary, CValueFormatter::Grouped(count),
                   plain.Size(count * m_bytesPerSector), CValueFormatter::Grouped(m_sectorsCompared),
                   plain.Size(m_sectorsCompared * m_bytesPerSector), CValueFormatter::Percent(Percent())) +
            "\n";
    text += UiText(Msg::DifferingSectorsColumns);
    for (const SectorRun& run : m_runs) {
        // `first` counts from 1, so a run that starts at sector 1 has offset 0.
        const std::uint64_t offset = (run.first - 1) * m_bytesPerSector;
        text += '\n';
        // A single sector shows its number alone; a longer run shows its first and last sectors,
        // so {10, 2} shows 10 and 11.
        text += run.count == 1 ? CValueFormatter::Grouped(run.first)
                               : UiText(Msg::SectorRunText, CValueFormatter::Grouped(run.first),
                                        CValueFormatter::Grouped(run.Last()));
        text += '\t';
        text += UiText(Msg::BadSectorOffset, plain.Size(offset), CValueFormatter::ByteCount(offset));
    }
    return text;
}
