// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/frontend/badsectorlist.h"

#include "core/frontend/uitext.h"

#include <algorithm>
#include <utility>

BadSectorList::BadSectorList(std::vector<std::uint64_t> sectors, std::uint32_t bytesPerSector,
                             std::uint64_t sectorsProcessed, CValueFormatter formatter)
    : m_sectors(std::move(sectors)), m_bytesPerSector(bytesPerSector), m_sectorsProcessed(sectorsProcessed),
      m_formatter(formatter) {
    // Sorting here makes Sectors() and the rows of Text() ascending whatever order the caller
    // used. Duplicates are kept.
    std::sort(m_sectors.begin(), m_sectors.end());
}

double BadSectorList::Percent() const {
    if (m_sectorsProcessed == 0) {
        return 0.0;
    }
    // For example, 3 bad sectors out of 2880 processed gives 0.104…, which Percent() shows as
    // "0.10 %".
    return static_cast<double>(m_sectors.size()) * 100.0 / static_cast<double>(m_sectorsProcessed);
}

std::string BadSectorList::Summary() const {
    const CValueFormatter plain; // the bad sectors' size never takes the floppy form
    // Only the processed size goes through m_formatter, so a floppy read shows its total in whole
    // kB while the bad sectors' size is scaled with decimals.
    return UiText(Msg::BadSectorsSummary, CValueFormatter::Grouped(m_sectors.size()), plain.Size(BadBytes()),
                  CValueFormatter::Grouped(m_sectorsProcessed), m_formatter.Size(ProcessedBytes()),
                  CValueFormatter::Percent(Percent()));
}

std::string BadSectorList::OffsetText(std::uint64_t number) const {
    const CValueFormatter plain; // offsets never take the floppy form
    const std::uint64_t offset = Offset(number);
    // `number` counts from 1: sector 3 at 512 bytes per sector lies at offset 1024, shown scaled
    // and as "1 024 bytes".
    return UiText(Msg::BadSectorOffset, plain.Size(offset), CValueFormatter::ByteCount(offset));
}

std::string BadSectorList::Text() const {
    std::string text = UiText(Msg::BadSectorsTitle) + "\n";
    text += Summary() + "\n";
    text += UiText(Msg::BadSectorsColumns);
    // Each row starts with a newline, so the text has no trailing newline.
    for (std::uint64_t sector : m_sectors) {
        text += '\n';
        text += CValueFormatter::Grouped(sector);
        text += '\t';
        text += OffsetText(sector);
    }
    return text;
}
