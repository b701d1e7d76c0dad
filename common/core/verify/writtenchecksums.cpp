// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/verify/writtenchecksums.h"

#include "core/records/badsectormarker.h"

#include <algorithm>

namespace {

std::uint64_t UnitSizeFor(std::uint64_t capacity, std::uint32_t sectorSize) {
    // The unit doubles until at most kMaxUnits units cover the capacity: 2^41 bytes with 512-byte
    // sectors gives 2^32 units at 512 bytes, and 2^21 once the unit reaches 2^20 bytes.
    std::uint64_t unit = std::max<std::uint32_t>(sectorSize, WrittenChecksums::kMarkerUnit);
    while ((capacity + unit - 1) / unit > WrittenChecksums::kMaxUnits) {
        unit *= 2;
    }
    return unit;
}

bool HoldsMarker(const std::uint8_t* unit) {
    if (!IsBadSectorMarker(std::span(unit, WrittenChecksums::kMarkerUnit))) {
        return false;
    }
    // The 512 bytes count only when they pass IsBadSectorMarker and every byte after the marker's
    // own length is zero.
    return std::all_of(unit + kBadSectorMarker.size(), unit + WrittenChecksums::kMarkerUnit,
                       [](std::uint8_t b) { return b == 0; });
}

} // namespace

WrittenChecksums::WrittenChecksums(std::uint64_t capacity, std::uint32_t sectorSize)
    : m_capacity(capacity), m_sectorSize(sectorSize == 0 ? 512 : sectorSize),
      m_unitSize(UnitSizeFor(capacity, m_sectorSize)) {
    m_units.reserve(static_cast<std::size_t>((capacity + m_unitSize - 1) / m_unitSize));
}

bool WrittenChecksums::IsNotedMarker(std::uint64_t markerUnit) {
    // The cursor only moves forward, so the queries must come in ascending order; Compare feeds
    // the bytes in order, and the cursor is never reset.
    while (m_markerCursor < m_markers.size() && m_markers[m_markerCursor] < markerUnit) {
        ++m_markerCursor;
    }
    return m_markerCursor < m_markers.size() && m_markers[m_markerCursor] == markerUnit;
}

template <typename UnitDone>
void WrittenChecksums::Feed(const std::uint8_t* data, std::size_t length, std::uint64_t position, Crc32& crc,
                            bool note, UnitDone unitDone) {
    std::size_t at = 0;
    while (at < length) {
        // The bytes up to the end of the current unit, in runs between markers.
        const std::uint64_t unitEnd = (position / m_unitSize + 1) * m_unitSize;
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(length - at, unitEnd - position));
        std::size_t run = 0;
        for (std::size_t i = 0; i < piece;) {
            const std::uint64_t here = position + i;
            // Only an aligned 512-byte unit that lies whole in this piece is checked; one split
            // across two calls is fed as ordinary bytes.
            const bool whole = here % kMarkerUnit == 0 && piece - i >= kMarkerUnit;
            bool marker = false;
            if (whole) {
                // Recording looks for the marker in the data and notes it; comparing skips the
                // places noted while recording, whatever the drive returns there.
                marker = note ? HoldsMarker(data + at + i) : IsNotedMarker(here / kMarkerUnit);
                if (marker && note) {
                    m_markers.push_back(here / kMarkerUnit);
                }
            }
            if (marker) {
                // The bytes before the marker go into the checksum; its 512 bytes are skipped, and
                // the next run starts after it.
                crc.Update(data + at + run, i - run);
                i += kMarkerUnit;
                run = i;
            } else {
                i += whole ? kMarkerUnit : std::min<std::size_t>(piece - i, kMarkerUnit - here % kMarkerUnit);
            }
        }
        crc.Update(data + at + run, piece - run);
        at += piece;
        position += piece;
        // A complete unit hands its checksum on, and the running value starts again; a partial
        // last unit stays in `crc` until FinishComparing.
        if (position == unitEnd) {
            unitDone(position / m_unitSize - 1, crc.Value());
            crc.Reset();
        }
    }
}

bool WrittenChecksums::Record(const std::uint8_t* data, std::size_t length) {
    // Written as a subtraction so that it cannot overflow; m_recorded never passes m_capacity.
    if (length > m_capacity - m_recorded) {
        return false;
    }
    Feed(data, length, m_recorded, m_recordCrc, true,
         [this](std::uint64_t, std::uint32_t crc) { m_units.push_back(crc); });
    m_recorded += length;
    return true;
}

void WrittenChecksums::MarkDiffering(std::uint64_t firstUnit, std::uint64_t endUnit) {
    if (firstUnit >= endUnit) {
        return;
    }
    // Adjacent ranges merge: [3,4) and then [4,5) become [3,5).
    if (!m_differing.empty() && m_differing.back().second == firstUnit) {
        m_differing.back().second = endUnit;
    } else {
        m_differing.emplace_back(firstUnit, endUnit);
    }
}

void WrittenChecksums::Compare(const std::uint8_t* data, std::size_t length) {
    if (m_finished) {
        return;
    }
    // Bytes read back past what was written are not compared.
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, m_recorded - m_compared));
    Feed(data, length, m_compared, m_compareCrc, false, [this](std::uint64_t unit, std::uint32_t crc) {
        // Comparing never passes m_recorded, so any unit it completes was also completed while
        // recording and has a checksum.
        if (m_units[unit] != crc) {
            MarkDiffering(unit, unit + 1);
        }
    });
    m_compared += length;
}

void WrittenChecksums::FinishComparing() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    // With 4096-byte units and 10000 bytes compared, the compare has reached unit 2.
    const std::uint64_t compareUnit = m_compared / m_unitSize;
    const std::uint64_t recordedUnits = (m_recorded + m_unitSize - 1) / m_unitSize;
    if (m_compared == m_recorded) {
        // The last unit when the write ended inside it.
        if (m_recorded % m_unitSize != 0 && m_compareCrc.Value() != m_recordCrc.Value()) {
            MarkDiffering(compareUnit, compareUnit + 1);
        }
        return;
    }
    // What was never read back cannot be said to hold what was written.
    MarkDiffering(compareUnit, recordedUnits);
}

DifferingSectors WrittenChecksums::Differing() const {
    std::vector<SectorRun> runs;
    for (const auto& [first, end] : m_differing) {
        const std::uint64_t from = first * m_unitSize / m_sectorSize;
        // The end is cut at the bytes written and rounded up to a whole sector: unit range [2,3)
        // with 4096-byte units, 512-byte sectors and 10000 bytes recorded gives from = 16 and to =
        // 20, which becomes the run {17, 4}.
        const std::uint64_t to = (std::min(end * m_unitSize, m_recorded) + m_sectorSize - 1) / m_sectorSize;
        runs.push_back({from + 1, to - from});
    }
    // The written bytes, rounded up to whole sectors: 10000 bytes with 512-byte sectors are 20
    // sectors.
    return DifferingSectors(std::move(runs), m_sectorSize, (m_recorded + m_sectorSize - 1) / m_sectorSize);
}
